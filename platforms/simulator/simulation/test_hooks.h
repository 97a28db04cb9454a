// For tests only: make a device channel's result ready or not, as the
// device's window would, or give a device a clock of the test's. The display,
// keyboard and touch need none: tests press keys through their window hooks
// (hmi_hooks.h). The browser never includes this.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

struct magTripleResult_t;

namespace zuk::sim::test_hooks {

// mag.h
// Records the next magResultGet of the open reader answers, whatever the
// reader holds (null: the reader's own answer again).
void mag_set_tracks(const ::magTripleResult_t* tracks);
// A cut in the writing of the card file: the disk takes that many more
// bytes, then nothing (negative: no cut).
void mag_cut_writes_after(long bytes);
// smc.h
// Answers no simulated card gives, in place of the reader's; an unset one
// answers as the reader does.
struct smc_answers {
  std::optional<std::int16_t> insert;
  std::optional<std::int16_t> detect;
  std::optional<std::int16_t> command;
  std::optional<std::int16_t> result;
};
void smc_set_answers(const smc_answers& answers);
// por.h
// The battery's clock in hundredths of a second (null: psyTimeGet).
void por_set_clock(std::uint64_t (*now)());
// psy.h
// The wall clock the date and time reads take (null: the host's), as if the
// terminal's clock had been set.
void psy_set_clock(std::chrono::system_clock::time_point (*now)());
// ssa.h
void ssa_set_result_ready(bool ready);
// An ended entry's result held back: the check answers RET_RUNNING.
void ssa_hold_result(bool hold);
// Who checks an offline PIN's 32-byte record (null: the EMV kernel).
void ssa_set_pin_verifier(std::int16_t (*verify)(std::uint8_t* record, std::uint8_t pid));

// amg.h
// The EMV kernel's random numbers drawn from this seed, so cryptograms and
// unpredictable numbers repeat from run to run.
void emv_seed_random(std::uint32_t seed);

}  // namespace zuk::sim::test_hooks
