// For tests only: make a device channel's result ready or not, as the
// device's window would. The browser never includes this.
#pragma once

#include <cstdint>

namespace zuk::sim::test_hooks {

// mag.h
void mag_set_result_ready(bool ready);
// smc.h
void smc_set_result_ready(std::uint32_t event, bool ready);
// com.h
void com_set_result_ready(bool ready);
// amg.h
void amg_set_message_queued(bool queued);
// por.h
// The battery's clock in hundredths of a second (null: psyTimeGet).
void por_set_clock(std::uint64_t (*now)());
// ssa.h
void ssa_set_result_ready(bool ready);

}  // namespace zuk::sim::test_hooks
