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
#include "platforms/simulator/simulation/mag_reader.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "tests/platforms/simulator/simulation/icc_test_cards.h"

inline void clear_channel_results() {
  using namespace zuk::sim::test_hooks;
  zuk::sim::hmi_state().reset();
  magCancel(1);
  magClose(1);
  icc_remove();
  smcCancel(1, -1);
  comClose(g_com_handle);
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

// The magnetic reader open with a read armed; swipe_mag_card answers it.
inline void arm_mag_read() {
  std::uint32_t handle = 0;
  ASSERT_EQ(magOpen("DEFAULT", &handle), 0);
  ASSERT_EQ(magReadReq(handle, MAG_ALL_ISO), RET_RUNNING);
}

inline void swipe_mag_card() {
  mag_card_add("card", nullptr, ";1?", nullptr, 0);
  mag_card_swipe("card");
}

// The imager on "COM4" with a menu answer waiting for its byte request.
inline void make_com_result_ready() {
  std::uint32_t handle = 0;
  ASSERT_EQ(comOpen("COM4", &handle), 0);
  const std::uint8_t menu[] = {0x16, 'm', 0x0D, 'A', '.'};
  ASSERT_EQ(comSendMsgReq(handle, sizeof menu, menu), 0);
  ASSERT_EQ(comReceiveByteReq(handle), RET_RUNNING);
}

// The main battery channel open: it always has a result.
inline void make_power_result_ready() {
  std::uint32_t handle = 0;
  ASSERT_EQ(porOpen("MAIN", &handle), 0);
}

// A chip card arrives for an insertion request (event 1), or leaves for a
// removal request (event 0), as the card dialogs make it.
inline void make_smc_result_ready(std::uint32_t event) {
  std::uint32_t handle = 0;
  smcOpen("DEFAULT", &handle);
  icc_test::use_cards({"card"});
  if (event == 1) {
    ASSERT_EQ(smcInsertCardReq(1), RET_RUNNING);
    icc_insert("card");
  } else {
    icc_insert("card");
    ASSERT_EQ(smcRemoveReq(1), RET_RUNNING);
    icc_remove();
  }
}
