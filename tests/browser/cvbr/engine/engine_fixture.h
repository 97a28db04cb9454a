// A simulated terminal (model 8550) with the browser powered on from a blank
// simulated disk: the system variables the engine reads are declared on a
// first power-on, and the browser is powered on again over them.
#pragma once

#include <cstring>
#include <functional>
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
#include "utils/tracelog/tracelog_state.h"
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
    const char* texts[] = {"cvbr.prev_screen",    "cvbr.current_uri",   "terminal.password",
                           "cvbr.run_on_startup", "cvbr.pin_on_reset",  "cvbr.post_id",
                           "cvbr.log_id",         "cvbr.idle_hotkey",   "card.emv.app_list",
                           "err.description",     "err.baddata_reason", "cvbr.msg.init"};
    const char* ints[] = {"cvbr.exit_timeout", "err.check_crash", "err.code.low", "err.code.high"};
    for (const char* name : texts)
      ASSERT_GE(VarlibAddToScope(system_scope, name, TML_VAR_STRING, "", TML_VAR_STRING, kAll, 0, nullptr), 0)
          << name;
    const int32_t zero = 0;
    for (const char* name : ints)
      ASSERT_GE(VarlibAddToScope(system_scope, name, TML_VAR_INT, &zero, TML_VAR_INT, kAll, 0, nullptr), 0)
          << name;
    // The clock, which the service manager's state check reads.
    ASSERT_GE(VarlibAddToScope(system_scope, "terminal.datetime", TML_VAR_DATE, nullptr, TML_VAR_DATE, kAll,
                               0, nullptr),
              0);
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
  static void set_text(const char* name, const char* value) {
    ASSERT_EQ(cvbr_var_set_text(system_scope, name, value), 0);
  }
  static void set_int(const char* name, int32_t value) {
    ASSERT_EQ(cvbr_var_set_int(system_scope, name, value), 0);
  }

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

  // Posted trace lines from now on (the system log's sink is replaced).
  static void capture_posts() {
    posts().clear();
    tracelog().syslog = [](unsigned long, const char*, const char* message) {
      posts().emplace_back(message);
      return 0;
    };
  }
  static std::vector<std::string>& posts() {
    static std::vector<std::string> p;
    return p;
  }
  static bool posted_with(const std::string& part) {
    for (const std::string& p : posts())
      if (p.find(part) != std::string::npos) return true;
    return false;
  }

  std::vector<int> keys_;
  std::size_t next_key_ = 0;
};

// The enter key's code, as key variants name it.
inline constexpr int kEnterKey = 138;

// A constant value reference.
inline valref text_ref(const char* s) {
  valref r;
  VarlibValrefSet(&r, VALREF_STRING, s, 0);
  return r;
}

// A key variant bound to `key` with target `uri`.
inline tml_variant key_variant(int key, const char* uri) {
  tml_variant v;
  v.key = key;
  v.uri = text_ref(uri);
  return v;
}

// Screens described by address for the pending renderer.
struct ScreenBook {
  struct Page {
    std::string uri;
    std::function<void(rnm_cx*)> fill;  // null: the screen cannot be opened
  };
  std::vector<Page> pages;
  std::vector<std::string> opened;  // every address opened, in order

  void install() {
    rnm_pending_set_screens([this](rnm_cx* rnm) {
      opened.push_back(rnm->uri);
      for (const Page& p : pages) {
        if (p.uri != rnm->uri) continue;
        if (!p.fill) return -32915;
        p.fill(rnm);
        return 0;
      }
      return -32915;
    });
  }
};
