// For tests only: make a device channel's result ready or not, as the
// device's window would, or give a device a clock of the test's. The display,
// keyboard and touch need none: tests press keys through their window hooks
// (hmi_hooks.h). The browser never includes this.
#pragma once

#include <chrono>
#include <cstdint>

struct magTripleResult_t;

namespace zuk::sim::test_hooks {

// mag.h
void mag_set_result_ready(bool ready);
// The tracks the next magResultGet answers (null: none, RET_RUNNING).
void mag_set_tracks(const ::magTripleResult_t* tracks);
// smc.h
void smc_set_result_ready(std::uint32_t event, bool ready);
// What smcInsertCardReq, smcDetect, smcCommandReq and smcResultGet answer
// instead of "no card".
struct smc_answers {
  std::int16_t insert = 2;
  std::int16_t detect = -6;
  std::int16_t command = -6;
  std::int16_t result = 2;
};
void smc_set_answers(const smc_answers& answers);
// com.h
void com_set_result_ready(bool ready);
// por.h
// The battery's clock in hundredths of a second (null: psyTimeGet).
void por_set_clock(std::uint64_t (*now)());
// psy.h
// The wall clock the date and time reads take (null: the host's), as if the
// terminal's clock had been set.
void psy_set_clock(std::chrono::system_clock::time_point (*now)());
// ssa.h
void ssa_set_result_ready(bool ready);

}  // namespace zuk::sim::test_hooks
