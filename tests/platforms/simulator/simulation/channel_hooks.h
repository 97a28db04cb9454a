// Clears every channel result that the tests can force.
#pragma once

#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/simulator/simulation/api/com.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/api/mag.h"
#include "platforms/simulator/simulation/api/por.h"
#include "platforms/simulator/simulation/api/smc.h"
#include "platforms/simulator/simulation/api/ssa.h"
#include "platforms/simulator/simulation/test_hooks.h"

inline void clear_channel_results() {
  using namespace zuk::sim::test_hooks;
  for (std::uint32_t handle = 0; handle < HMI_HANDLE_COUNT; ++handle) hmi_set_result_ready(handle, false);
  mag_set_result_ready(false);
  smc_set_result_ready(0, false);
  smc_set_result_ready(1, false);
  com_set_result_ready(false);
  por_set_result_ready(false);
  ssa_set_result_ready(false);
  amg_set_message_queued(false);
}
