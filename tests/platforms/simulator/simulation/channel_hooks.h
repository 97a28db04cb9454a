// Clears every channel result that the tests can force.
#pragma once

#include "platforms/simulator/simulation/amg.h"
#include "platforms/simulator/simulation/com.h"
#include "platforms/simulator/simulation/hmi.h"
#include "platforms/simulator/simulation/mag.h"
#include "platforms/simulator/simulation/por.h"
#include "platforms/simulator/simulation/smc.h"
#include "platforms/simulator/simulation/ssa.h"

inline void clear_channel_results() {
  using namespace sim::test_hooks;
  for (std::uint32_t handle = 0; handle < HMI_HANDLE_COUNT; ++handle) hmi_set_result_ready(handle, false);
  mag_set_result_ready(false);
  smc_set_result_ready(0, false);
  smc_set_result_ready(1, false);
  com_set_result_ready(false);
  por_set_result_ready(false);
  ssa_set_result_ready(false);
  amg_set_message_queued(false);
}
