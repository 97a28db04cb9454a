// The fixture of the end-to-end tests: the browser as a page author meets
// it, its embedded pages and the test pages below them compiled at power-on,
// drawn on the simulated display of a model 8550, driven through its
// keyboard hook, printing on a paper the test reads; and the settings that
// bring a terminal to the test gateway over TLS.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_internal.h"
#include "browser/cvbr/engine/cvbr_main.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/terminal_identity.h"
#include "tests/platforms/simulator/simulation/mono_png.h"
#include "tests/platforms/terminal/hmi_fixture.h"
#include "tests/platforms/terminal/tls_fixture.h"
#include "tests/resources/shop_pages.h"
#include "tml_cases.h"
#include "utils/common/common_globals.h"
#include "varlib/varlib.h"

namespace e2e {

namespace fs = std::filesystem;

// Ends a run from inside its wait, once the test has seen what it wanted.
struct RunStopped {};

// One step of a run: on the screen at `uri`, check, then press `key` (0: none,
// the run stops there), or act instead when `act` is given (a touch).
struct Step {
  std::string uri;
  std::function<void()> check;
  int key = 0;
  std::function<void()> act = nullptr;
};

// The printer window's paper: every printed raster line. A test may act
// while the browser waits on the network (keys typed while a post is on
// its way), as the socket waiter keeps the windows alive then.
class PaperWindows : public BeepWindows {
 public:
  void print_line(unsigned char* line) override {
    if (on_print) on_print();
    lines.emplace_back(line, line + 48);
    printed_at = std::chrono::steady_clock::now();
  }
  int select(int n, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, timeval* timeout) override {
    if (during_select) during_select();
    return BeepWindows::select(n, readfds, writefds, exceptfds, timeout);
  }
  std::function<void()> during_select;
  // Sees each line as it is printed (before it is kept).
  std::function<void()> on_print;
  // Lines with any dot printed.
  std::size_t inked_lines() const {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const auto& line) {
      return std::any_of(line.begin(), line.end(), [](std::uint8_t b) { return b != 0; });
    }));
  }
  std::vector<std::vector<std::uint8_t>> lines;
  std::chrono::steady_clock::time_point printed_at{};  // the last line's
};

class EndToEnd : public HmiWrapperTest {
 protected:
  void SetUp() override {
    HmiWrapperTest::SetUp();
    lay_out_program_directory();
    sim_set_windows(&paper);
    as_model_8550();
    ASSERT_EQ(init_hmi(), 0);
  }

  // The display of a model 8550, and the identity the browser reads its
  // model from (and so its keypad's mapping and its capabilities), as the
  // simulator's identity file gives them.
  static void as_model_8550() { as_model(8550); }
  static void as_model(int model) {
    etl.model = model;
    zuk::sim::terminal_identity().reference_id = "ZUK-" + std::to_string(model) + "-SIM";
  }

  // A power cycle into a terminal of another model, its disk kept.
  void restart_as(int model) {
    ASSERT_EQ(CvbrTerminate(), 0);
    zuk_test::power_cycle();
    zuk::sim::hmi_state().reset();
    etl.reset_display();
    sim_set_event_pump(&pump);
    sim_set_windows(&paper);
    as_model(model);
    ASSERT_EQ(init_hmi(), 0);
  }

  void TearDown() override {
    CvbrTerminate();
    HmiWrapperTest::TearDown();
  }

  // What the build lays out beside the simulator, and the test pages.
  void lay_out_program_directory() const {
    for (const char* dir : {"emb", "font", "images"})
      fs::copy(fs::path(ZUK_PROGRAM_DIR) / dir, root_ / dir, fs::copy_options::recursive);
    for (const tml_case_doc& c : tml_case_docs)
      if (!shop::is_gateway_page(c.name))
        write_host(root_ / "emb" / (std::string(c.name) + ".tml"), std::string(c.bytes, c.bytes + c.size));
  }

  // Whether the browser waits for the user on a screen it has drawn: a key
  // pressed earlier (while the page loads, a post or a card step runs)
  // answers no screen, as a person's would not.
  static bool waits_for_user() {
    const auto s = cvbr_context.state;
    return s == CVBR_ST_KEY_WAIT || s == CVBR_ST_KBRD_WIDGET || s == CVBR_ST_FORM;
  }

  // Runs the browser from `uri` through the steps; each step's screen must be
  // the one shown when the browser next waits for a key.
  void run(const char* uri, std::vector<Step> steps) {
    std::size_t next = 0;
    int idle = 0;
    pump.during_wait = [&](int) {
      const std::string now = text("cvbr.current_uri");
      if (next == steps.size()) throw RunStopped{};
      // Still on its way; a run that never gets there is stopped.
      if (now != steps[next].uri || !waits_for_user()) {
        if (++idle > 2000) throw RunStopped{};
        return;
      }
      idle = 0;
      shown.push_back(pixels());
      if (steps[next].check) steps[next].check();
      const Step& step = steps[next++];
      if (step.act) {
        step.act();
        return;
      }
      if (step.key == 0) throw RunStopped{};
      sim_key_pressed(0, step.key);
    };
    try {
      (void)CvbrRun(uri, nullptr, 0, nullptr, 0);
    } catch (const RunStopped&) {
      // Left from inside a wait: the run is ended as the engine ends one,
      // so that the next run opens the devices again.
      (void)cvbr_exit();
    }
    pump.during_wait = nullptr;
    EXPECT_EQ(next, steps.size()) << "stopped on " << text("cvbr.current_uri");
  }

  // Powered on as a configured terminal (one with a password), which the
  // browser starts on any page asked for, not only on the start page.
  void power_on() {
    ASSERT_EQ(CvbrPowerOn(), 0);
    ASSERT_EQ(cvbr_var_set_text(system_scope, "terminal.password", "e2e"), 0);
  }

  static std::string text(const char* name) {
    auto v = cvbr_var_text(system_scope, name);
    return v ? *v : std::string("<error>");
  }

  // What the display shows: the channel's current canvas (the renderer's
  // own on a one-bit display), else its built-in one.
  std::vector<std::uint8_t> pixels() {
    const Canvas* current = zuk::sim::hmi_state().channels[0].config.wcanvas;
    const Canvas& c = current != nullptr ? *current : screen();
    const std::size_t bytes = c.depth == 8 ? static_cast<std::size_t>(c.w) * c.h
                                           : static_cast<std::size_t>(c.w) * c.h / 8;
    return {c.bm, c.bm + bytes};
  }
  // Pixels that differ from the top left one (the background).
  static std::size_t inked(const std::vector<std::uint8_t>& p) {
    return static_cast<std::size_t>(std::count_if(p.begin(), p.end(), [&](std::uint8_t b) { return b != p[0]; }));
  }

  std::vector<std::vector<std::uint8_t>> shown;
  PaperWindows paper;
};

inline constexpr int key(char digit) { return digit; }
// The enter key of the 8550's keypad, and its scroll keys.
inline constexpr int kRawEnter = 69;
inline constexpr int kRawDown = 71;
inline constexpr int kRawFeed = HMI_KEY_PAPER_FEED;

// Sets a string variable of the system scope, declaring it when absent.
inline void set_setting(const char* name, const std::string& value) {
  if (VarlibExists(system_scope, name, 0) != 0)
    ASSERT_EQ(cvbr_var_set_text(system_scope, name, value.c_str()), 0) << name;
  else
    ASSERT_EQ(VarlibAddToScope(system_scope, name, TML_VAR_STRING, value.c_str(), TML_VAR_STRING, 24, 256, nullptr),
              0)
        << name;
}

// The network settings of a terminal that reaches its gateway over TLS on
// the loopback, as terminal "T1", the identity the test gateway knows.
inline void configure_network() {
  const std::pair<const char*, std::string> settings[] = {
      {"cvbr.connection.endstate", "down"}, {"ip.ssl", "yes"}, {"cvgw.timeout", "30"},
      {"ppp.login", ""}, {"ppp.password", ""}, {"ppp.authtype", "chap"},
      {"ip.media", "socket"}, {"ip.retries", "1"}, {"ip.conn_timeout", "20"},
      {"cvgw.certificate.strict", "yes"}, {"cvgw.certificate", test_pki_get().ca.cert_pem},
      {"terminal.certificate", ""}, {"terminal.privkey", ""}};
  for (const auto& [name, value] : settings) set_setting(name, value);
  ASSERT_EQ(cvbr_var_set_text(system_scope, "terminal.itid", "T1"), 0);
}

// ... logged in at `port` with the password the test gateway knows.
inline void configure_gateway(std::uint16_t port) {
  configure_network();
  set_setting("cvgw.ip", "127.0.0.1");
  set_setting("cvgw.port", std::to_string(port));
  ASSERT_EQ(cvbr_var_set_text(system_scope, "terminal.password", "pw"), 0);
}

// The paper's raster lines as a picture.
inline zuk_test::MonoPicture paper_picture(const PaperWindows& paper, std::size_t from) {
  zuk_test::MonoPicture picture{384, static_cast<std::uint32_t>(paper.lines.size() - from), {}};
  for (std::size_t i = from; i < paper.lines.size(); ++i)
    picture.rows.insert(picture.rows.end(), paper.lines[i].begin(), paper.lines[i].end());
  return picture;
}

inline ::testing::AssertionResult same_as_approved(const zuk_test::MonoPicture& actual, const std::string& name) {
  const fs::path approved = fs::path(ZUK_E2E_GOLDEN_DIR) / (name + ".png");
  const fs::path actual_path = fs::path(ZUK_E2E_GOLDEN_DIR) / (name + ".actual.png");
  std::ifstream in(approved, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto expected = zuk_test::decode_mono_png(bytes);
  if (expected && *expected == actual) {
    fs::remove(actual_path);
    return ::testing::AssertionSuccess();
  }
  const std::vector<std::uint8_t> out = zuk_test::encode_mono_png(actual);
  std::ofstream(actual_path, std::ios::binary)
      .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return ::testing::AssertionFailure() << "see " << actual_path;
}

}  // namespace e2e
