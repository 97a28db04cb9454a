// A simulated terminal (model 8550) with the browser powered on from a blank
// simulated disk: the system variables the engine reads are declared on a
// first power-on, and the browser is powered on again over them.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_internal.h"
#include "browser/cvbr/engine/cvbr_main.h"
#include "browser/cvbr/engine/cvbr_seams.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/cvbr/engine/pending_callees.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "tests/platforms/terminal/hmi_fixture.h"
#include "utils/common/common_globals.h"
#include "varlib/varlib.h"

class EngineTest : public HmiWrapperTest {
 protected:
  void SetUp() override {
    HmiWrapperTest::SetUp();
    etl.model = 8550;
    ASSERT_EQ(init_hmi(), 0);
  }

  void TearDown() override {
    CvbrTerminate();
    rnm_pending_set_screens(nullptr);
    cvbr_set_seams(nullptr);
    HmiWrapperTest::TearDown();
  }

  // The engine's system variables, as the embedded configuration declares them.
  static void declare_engine_vars() {
    constexpr int kAll = 31;
    const char* texts[] = {"cvbr.prev_screen",   "cvbr.current_uri", "terminal.password", "cvbr.run_on_startup",
                           "cvbr.pin_on_reset",  "cvbr.post_id",     "cvbr.log_id",       "cvbr.idle_hotkey",
                           "card.emv.app_list",  "err.description",  "err.baddata_reason", "cvbr.msg.init"};
    const char* ints[] = {"cvbr.exit_timeout", "err.check_crash", "err.code.low", "err.code.high"};
    for (const char* name : texts)
      ASSERT_GE(VarlibAddToScope(system_scope, name, TML_VAR_STRING, "", TML_VAR_STRING, kAll, 0, nullptr), 0)
          << name;
    const int32_t zero = 0;
    for (const char* name : ints)
      ASSERT_GE(VarlibAddToScope(system_scope, name, TML_VAR_INT, &zero, TML_VAR_INT, kAll, 0, nullptr), 0)
          << name;
    ASSERT_GE(VarlibCommit(system_scope), 0);
  }

  // Powered on with the variables declared and the keypad of kmap15.
  void power_on() {
    ASSERT_EQ(CvbrPowerOn(), 0);
    declare_engine_vars();
    ASSERT_EQ(CvbrTerminate(), 0);
    ASSERT_EQ(CvbrPowerOn(), 0);
    terminal_info.keymap = kmap15;
  }

  static std::string text(const char* name) {
    auto v = cvbr_var_text(system_scope, name);
    return v ? *v : std::string("<error>");
  }
  static int32_t number(const char* name) {
    auto v = cvbr_var_int(system_scope, name);
    return v ? *v : -1;
  }
  static void set_text(const char* name, const char* value) { ASSERT_EQ(cvbr_var_set_text(system_scope, name, value), 0); }
  static void set_int(const char* name, int32_t value) { ASSERT_EQ(cvbr_var_set_int(system_scope, name, value), 0); }

  // Raw keys of the kmap15 keypad.
  static constexpr int kRawEnter = 58;
  static constexpr int kRawCancel = 59;
  static constexpr int kRawDown = 60;

  // Presses the raw keys one per blocking wait, from the first wait on.
  void press(std::vector<int> raw_keys) {
    keys_ = std::move(raw_keys);
    next_key_ = 0;
    pump.during_wait = [this](int) {
      if (next_key_ < keys_.size()) sim_key_pressed(0, keys_[next_key_++]);
    };
  }

  std::vector<int> keys_;
  std::size_t next_key_ = 0;
};

// A constant value reference.
inline valref text_ref(const char* s) {
  valref r;
  VarlibValrefSet(&r, VALREF_STRING, s, 0);
  return r;
}
