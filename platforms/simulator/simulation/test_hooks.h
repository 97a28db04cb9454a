// For tests only: make a device channel's result ready or not, as the
// device's window would. The browser never includes this.
#pragma once

#include <cstdint>

namespace zuk::sim::test_hooks {

// hmi.h
// Makes a handle's result ready or not, as a key press would.
void hmi_set_result_ready(std::uint32_t handle, bool ready);
// mag.h
void mag_set_result_ready(bool ready);
// smc.h
void smc_set_result_ready(std::uint32_t event, bool ready);
// com.h
void com_set_result_ready(bool ready);
// amg.h
void amg_set_message_queued(bool queued);
// por.h
void por_set_result_ready(bool ready);
// ssa.h
void ssa_set_result_ready(bool ready);

}  // namespace zuk::sim::test_hooks
