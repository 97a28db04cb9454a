// Clears every channel result that the tests can force.
#pragma once

#include <gtest/gtest.h>

#include "platforms/simulator/gui/glue/sim_messages.h"
#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/simulator/simulation/api/com.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/api/mag.h"
#include "platforms/simulator/simulation/api/por.h"
#include "platforms/simulator/simulation/api/smc.h"
#include "platforms/simulator/simulation/api/ssa.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/hmi_state.h"
#include "platforms/simulator/simulation/test_hooks.h"

inline void clear_channel_results() {
  using namespace zuk::sim::test_hooks;
  zuk::sim::hmi_state().reset();
  mag_set_result_ready(false);
  smc_set_result_ready(0, false);
  smc_set_result_ready(1, false);
  com_set_result_ready(false);
  porClose(2);
  porClose(1);
  ssa_set_result_ready(false);
  sim_set_message_service(nullptr);
}

// A message service with an answer queued for the current screen.
class QueuedAnswer : public SimMessageService {
 public:
  std::int16_t send(const char*, const std::uint8_t*, std::uint32_t) override { return AMG_ERR_SYSTEM; }
  std::int16_t send_id(std::int32_t, const std::uint8_t*, std::uint32_t) override { return AMG_ERR_SYSTEM; }
  std::int16_t receive(std::int32_t, std::uint8_t*, std::uint32_t*, std::uint32_t*) override { return AMG_ERR_SYSTEM; }
  std::int16_t check_queue() override { return 0; }
};

inline void make_message_queued() {
  static QueuedAnswer answer;
  sim_set_message_service(&answer);
}

// Display handle 0 of a model 8550 with a key request answered.
inline void make_key_result_ready() {
  etl.model = 8550;
  ASSERT_EQ(init_hmi(), 0);
  std::uint32_t handle = 99;
  ASSERT_EQ(hmiOpen("DEFAULT", &handle), 0);
  ASSERT_EQ(handle, 0u);
  ASSERT_EQ(hmiKeyReq(handle), RET_RUNNING);
  sim_key_pressed(0, '5');
}

// The main battery channel open: it always has a result.
inline void make_power_result_ready() {
  std::uint32_t handle = 0;
  ASSERT_EQ(porOpen("MAIN", &handle), 0);
}
