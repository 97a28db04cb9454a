// The browser as a page author meets it: the terminal's own embedded pages
// and the test pages below them, compiled at power-on, drawn on the
// simulated display of a model 8550 and driven through its keyboard hook.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_focus.h"
#include "browser/cvbr/engine/cvbr_main.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/cvbr/engine/vkbrd.h"
#include "browser/cvbr/engine/vkbrd_config.h"
#include "browser/rnm/CAnchor.h"
#include "browser/rnm/CDropDown.h"
#include "browser/rnm/CFormattedText.h"
#include "browser/rnm/CList.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_focus.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/printer_state.h"
#include "platforms/simulator/simulation/terminal_identity.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "platforms/terminal/async/model_keypad.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "tests/browser/rnm/golden_screen.h"
#include "tests/network/media/gateway/gateway_process.h"
#include "tests/platforms/simulator/simulation/mono_png.h"
#include "tests/platforms/terminal/hmi_fixture.h"
#include "tests/platforms/terminal/tls_fixture.h"
#include "tests/resources/e2e_fixture.h"
#include "tml_cases.h"
#include "utils/common/common_globals.h"
#include "varlib/logic/valref.h"
#include "varlib/varlib.h"

namespace {

using namespace e2e;

// The code the simulator's built-in keypad sends for its key of that code on
// a model (its DOWN, UP and MENU follow the model's key mapping).
int built_in_key(int model, int code) { return keymap_function_key(model_keymap(std::to_string(model)), code); }

TEST_F(EndToEnd, StartPageAndItsMenu) {
  power_on();
  // The browser runs as the model it is drawn for, with that keypad.
  EXPECT_STREQ(terminal_info.model_number, "8550");
  EXPECT_EQ(terminal_info.keymap, kmap15_2function_1scroll);
  // Every page switches the backlight on, fully: the window shows the
  // display in its own colours, not dimmed.
  const auto lit = [] { EXPECT_EQ(get_backlight(0), 100); };
  run(CVBR_EMBEDDED_URI, {{"emb://embedded.tml", lit, key('1')},
                          {"emb://e_menu.tml", lit, key('5')},
                          {"emb://embedded.tml", lit, 0}});
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_GT(inked(shown[0]), 500u);  // the identity's lines of text
  EXPECT_NE(shown[1], shown[0]);
  EXPECT_EQ(shown[2], shown[0]);  // the same start page again
  EXPECT_EQ(text("cvbr.prev_screen"), "emb://e_menu.tml");
}

TEST_F(EndToEnd, MissingPageShowsTheErrorScreenWithItsText) {
  power_on();
  run("emb://e2e.tml", {{"emb://e2e.tml", nullptr, key('2')}, {"emb://embedded.tml#error", nullptr, 0}});
  const std::string description = text("err.description");
  EXPECT_NE(description.find("emb://missing.tml"), std::string::npos) << description;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[1], shown[0]);
  EXPECT_GT(inked(shown[1]), 200u);
}

TEST_F(EndToEnd, RestartKeepsPersistentVariables) {
  power_on();
  run("emb://e2e.tml", {{"emb://e2e.tml", nullptr, key('3')},
                        {"emb://e2e.tml#keep", [] { EXPECT_EQ(text("e2e.kept"), "kept"); }, 0}});
  EXPECT_EQ(text("e2e.lost"), "lost");
  ASSERT_EQ(CvbrTerminate(), 0);
  zuk_test::power_cycle();
  sim_set_event_pump(&pump);
  sim_set_windows(&paper);
  as_model_8550();
  ASSERT_EQ(init_hmi(), 0);

  ASSERT_EQ(CvbrPowerOn(), 0);
  EXPECT_EQ(text("e2e.kept"), "kept");
  EXPECT_NE(text("e2e.lost"), "lost");
}

TEST_F(EndToEnd, OfflineSubmitIsStored) {
  power_on();
  ASSERT_EQ(cvbr_var_set_text(system_scope, "cvbr.submit_mode", "offline"), 0);
  run("emb://e2e.tml", {{"emb://e2e.tml", nullptr, key('4')}, {"emb://e2e.tml#sent", nullptr, 0}});
  // One stored post to the form's target, carrying the variable's value.
  const std::string posts = read_host(root_ / "http" / "posts");
  EXPECT_NE(posts.find("/vas/e2e/post"), std::string::npos);
  EXPECT_NE(posts.find("e2e.amount"), std::string::npos);
  EXPECT_NE(posts.find("1250"), std::string::npos);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[1], shown[0]);
}

TEST_F(EndToEnd, OnlineSubmitWithoutAGatewayShowsTheConnectionErrorScreen) {
  power_on();
  run("emb://e2e.tml", {{"emb://e2e.tml", nullptr, key('4')}, {"emb://e2e.tml#econn", nullptr, 0}});
  auto econn = cvbr_var_int(system_scope, "cvbr.econn");
  ASSERT_TRUE(econn);
  EXPECT_EQ(*econn, 1);
  EXPECT_FALSE(fs::exists(root_ / "http" / "posts"));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[1], shown[0]);
}

TEST_F(EndToEnd, OnlineSubmitReachesTheGatewayOverTls) {
  // The gateway answers requests as a gateway of these pages.
  GatewayProcess gateway(ZUK_TEST_GATEWAY, {"--id", "any", "--pages", (root_ / "emb").string()}, true);
  ASSERT_NE(gateway.port(), 0);
  power_on();
  configure_gateway(gateway.port());
  run("emb://e2e.tml", {{"emb://e2e.tml", nullptr, key('4')}, {"emb://e2e.tml#sent", nullptr, 0}});
  const std::string log = gateway.log();
  EXPECT_EQ(log.rfind("login ", 0), 0u) << log;
  const auto post = log.find("\npost http://gw.example/vas/e2e/post ");
  ASSERT_NE(post, std::string::npos) << log;
  EXPECT_NE(log.find("e2e.amount", post), std::string::npos);
  EXPECT_NE(log.find("1250", post), std::string::npos);
  EXPECT_EQ(*cvbr_var_int(system_scope, "cvbr.econn"), 0);
  EXPECT_FALSE(fs::exists(root_ / "http" / "posts"));
}

// The gateway serves a page at a system address, so the browser stays in
// its system service.
TEST_F(EndToEnd, APageComesFromTheGatewayOverTls) {
  const fs::path pages = root_ / "gateway";
  fs::create_directories(pages / "vas" / "services");
  // Moved before power-on: the page is the gateway's, not the terminal's.
  fs::rename(root_ / "emb" / "remote.tml", pages / "vas" / "services" / "remote.tml");
  GatewayProcess gateway(ZUK_TEST_GATEWAY, {"--id", "any", "--pages", pages.string()}, true);
  ASSERT_NE(gateway.port(), 0);
  power_on();
  configure_gateway(gateway.port());
  run("emb://e2e.tml", {{"emb://e2e.tml", nullptr, key('8')},
                        {"/vas/services/remote.tml", nullptr, 0}});
  EXPECT_EQ(text("e2e.remote"), "from the gateway");
  EXPECT_NE(gateway.log().find("/vas/services/remote.tml"), std::string::npos) << gateway.log();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_GT(inked(shown[1]), 100u);
  // The connection and its stamps leave nothing on the paper.
  EXPECT_EQ(paper.lines.size(), 0u);
}

// A blank terminal initialises itself from its menu: the gateway of its
// initialisation list hands it its password, and the gateway it is then
// given takes its login and the report of its capabilities.
TEST_F(EndToEnd, BlankTerminalInitialisesAndReportsItsCapabilities) {
  const fs::path pages = root_ / "gateway";
  fs::create_directories(pages);
  GatewayProcess gateway(ZUK_TEST_GATEWAY, {"--id", "any", "--mode", "blank", "--pages", pages.string()}, true);
  ASSERT_NE(gateway.port(), 0);
  ASSERT_EQ(CvbrPowerOn(), 0);
  ASSERT_EQ(text("terminal.password"), "");
  configure_network();
  const std::string item = "127.0.0.1:" + std::to_string(gateway.port());
  set_setting("cvgw.init_list", "127.0.0.1:1;" + item);  // the first refuses
  set_setting("cvgw.def_ip_ports", "10.9.9.9:9;" + item);
  set_setting("cvbr.pin_init", "1234");
  run(CVBR_EMBEDDED_URI, {{"emb://embedded.tml", nullptr, key('1')},
                          {"emb://e_menu.tml", nullptr, key('6')},
                          {"emb://e_menu.tml#init_done", nullptr, kRawEnter},
                          {"emb://embedded.tml", nullptr, 0}});
  EXPECT_EQ(text("terminal.password"), "pw");
  // The gateway of the second item of each list: the first of
  // "cvgw.def_ip_ports" goes with the refused first item.
  EXPECT_EQ(text("cvgw.ip"), "127.0.0.1");
  const std::string log = gateway.log();
  EXPECT_EQ(log.rfind("frame 2 T1\n", 0), 0u) << log;
  EXPECT_NE(log.find("frame 4 1234\n"), std::string::npos) << log;
  const auto ok = log.find("frame 2 OK\n");
  const auto login = log.find("\nlogin ");
  const auto post = log.find("/configuration/termcap ", log.find("\npost "));
  ASSERT_NE(ok, std::string::npos) << log;
  ASSERT_NE(login, std::string::npos) << log;
  ASSERT_NE(post, std::string::npos) << log;
  EXPECT_LT(ok, login);
  EXPECT_LT(login, post);
  // The capabilities of the model 8550, each as a field of the document.
  for (const char* field : {"model", "8550", "colordepth", "touch", "printer", "resolution"})
    EXPECT_NE(log.find(field, post), std::string::npos) << field;
}

// The form has no link, so the enter key ends the entry and submits it.
TEST_F(EndToEnd, FormFilledByMultiTapIsSubmitted) {
  power_on();
  ASSERT_EQ(cvbr_var_set_text(system_scope, "cvbr.submit_mode", "offline"), 0);
  run("emb://e2e.tml", {{"emb://e2e.tml", nullptr, key('6')},
                        {"emb://e2e.tml#form", nullptr, key('7')},
                        {"emb://e2e.tml#form", nullptr, kRawEnter},
                        {"emb://e2e.tml#sent", nullptr, 0}});
  EXPECT_EQ(text("e2e.amount"), "7");
  const std::string posts = read_host(root_ / "http" / "posts");
  EXPECT_NE(posts.find("e2e.amount"), std::string::npos);
  EXPECT_NE(posts.find('7'), std::string::npos);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_NE(shown[2], shown[1]);  // the typed digit is drawn in the field
}

TEST_F(EndToEnd, PrintScreenPutsTheReceiptOnPaper) {
  power_on();
  run("emb://e2e.tml", {{"emb://e2e.tml", nullptr, key('5')}, {"emb://e2e.tml#start", nullptr, 0}});
  EXPECT_GT(paper.inked_lines(), 20u);  // the heading, the amount and the rule
}

// With the paper taken out of the printer a print screen goes to its error
// screen, which finds the printer's "out of paper" behind the renderer's
// error, and nothing is printed; with the paper back the slip prints and the page goes
// on.
TEST_F(EndToEnd, PrintScreenWithoutPaperGoesToItsErrorScreen) {
  power_on();
  zuk::sim::printer_set_paper(false);
  run("emb://slip.tml", {{"emb://slip.tml", nullptr, kRawEnter},
                         {"emb://slip.tml#failed",
                          [&] {
                            EXPECT_EQ(text("err.code.high"), "-32612");  // the renderer's error
                            EXPECT_EQ(text("err.code.low"), "-34663");   // "Printer is out of paper"
                          },
                          0}});
  EXPECT_EQ(paper.lines.size(), 0u);

  zuk::sim::printer_set_paper(true);
  run("emb://slip.tml", {{"emb://slip.tml", nullptr, kRawEnter}, {"emb://slip.tml#printed", nullptr, 0}});
  EXPECT_GT(paper.inked_lines(), 20u);  // the heading, the line and the rule
}

// The stored posts' layouts take each field's type and format from the store,
// so the start page declares every field there, not only in its log.
TEST_F(EndToEnd, StartPageDeclaresThePostFieldsItsLayoutsShow) {
  power_on();
  for (const char* name : {"cvbr.posts_print.date", "cvbr.posts_print.id", "cvbr.posts_print.uri",
                           "cvbr.posts_print.service", "cvbr.posts_print.desc", "cvbr.posts_print.var_name",
                           "cvbr.posts_print.var_val", "cvbr.posts_print.header_label"})
    EXPECT_NE(VarlibExists(system_scope, name, 0), 0) << name;
}

// The terminal's clock at a time of the test's while it lives, so that the
// dates and times a page shows are the same on every run.
struct FixedClock {
  FixedClock() {
    zuk::sim::test_hooks::psy_set_clock(
        [] { return std::chrono::system_clock::time_point(std::chrono::hours(490000)); });
  }
  ~FixedClock() { zuk::sim::test_hooks::psy_set_clock(nullptr); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
};

// A model 8550 has a printer, so the menu's first line prints the stored
// posts' headers ("#posts_p_comp") in place of its own screen, which then
// waits for a key before going on to its next screen, the menu.
TEST_F(EndToEnd, StoredPostsArePrintedFromTheMenu) {
  const FixedClock clock;
  power_on();
  ASSERT_EQ(cvbr_var_set_text(system_scope, "cvbr.submit_mode", "offline"), 0);
  std::size_t printed = 0;
  run("emb://e2e.tml", {{"emb://e2e.tml", nullptr, key('4')},
                        {"emb://e2e.tml#sent", nullptr, kRawEnter},
                        {"emb://e2e.tml#start", nullptr, key('7')},
                        {"emb://e_menu.tml", nullptr, key('1')},
                        {"emb://e_menu.tml#posts", [&] { printed = paper.lines.size(); }, kRawEnter},
                        {"emb://e_menu.tml#menu", nullptr, 0}});
  EXPECT_EQ(text("cvbr.posts_print.header_label"), "CV offline posts");
  // The header label, the post's date and id, and the closing rule.
  EXPECT_GT(paper.inked_lines(), 30u);
  EXPECT_EQ(printed, paper.lines.size());  // printed before the key, once
  // The date and the id apart.
  EXPECT_TRUE(same_as_approved(paper_picture(paper, 0), "stored_posts_printed"));
}

// On the menu, the built-in keypad's DOWN moves the highlight to the second
// item and UP back, on each model of the shipped identity file, whatever
// codes its keypad gives those keys.
TEST_F(EndToEnd, DownAndUpMoveTheMenuHighlightOnEveryModel) {
  for (const int model : {8550, 8500, 5100, 7910, 6550, 6580, 6780}) {
    SCOPED_TRACE(model);
    restart_as(model);
    power_on();
    const int down = built_in_key(model, HMI_KEY_F1);
    const int up = built_in_key(model, HMI_KEY_F1 + 1);
    // The address of the highlighted menu item after each key.
    std::vector<std::string> highlighted;
    const auto note = [&] {
      const rnm_focus_element* f = cvbr_focus_get_rnm_focus(cvbr_context.focus);
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(f->type, RNM_ANCHOR);
      auto address = VarlibValref(&f->focusElements.anchor.uri, system_scope);
      ASSERT_TRUE(address);
      highlighted.push_back(address->str());
    };
    run(CVBR_EMBEDDED_URI, {{"emb://embedded.tml", nullptr, key('1')},
                            {"emb://e_menu.tml", note, down},
                            {"emb://e_menu.tml", note, up},
                            {"emb://e_menu.tml", note, 0}});
    EXPECT_EQ(highlighted, (std::vector<std::string>{"#posts", "#posts_full", "#posts"}));
    EXPECT_EQ(text("cvbr.current_uri"), "emb://e_menu.tml");
  }
}

// A failed range check shows the bad-data screen; what was typed into the
// other field is still there after it.
TEST_F(EndToEnd, FailedCheckKeepsWhatWasTypedElsewhere) {
  power_on();
  ASSERT_EQ(cvbr_var_set_text(system_scope, "cvbr.submit_mode", "offline"), 0);
  run("emb://e2e.tml", {{"emb://e2e.tml", nullptr, key('0')},
                        {"emb://e2e.tml#check", nullptr, key('4')},
                        {"emb://e2e.tml#check", nullptr, key('4')},  // "G"
                        {"emb://e2e.tml#check", nullptr, kRawDown},
                        {"emb://e2e.tml#check", nullptr, key('0')},  // out of range
                        {"emb://e2e.tml#check", nullptr, kRawEnter},
                        {"emb://e2e.tml#check", nullptr, kRawEnter},  // leaves the bad-data screen
                        {"emb://e2e.tml#check", nullptr, key('5')},
                        {"emb://e2e.tml#check", nullptr, kRawEnter},
                        {"emb://e2e.tml#thanks", nullptr, 0}});
  EXPECT_EQ(text("e2e.name"), "G");
  EXPECT_EQ(text("e2e.amount"), "5");
  EXPECT_EQ(text("err.baddata_reason").empty(), false);
}

// A blank terminal's start prints nothing, and an error later goes to the
// system log, not to the paper.
TEST_F(EndToEnd, BlankStartPrintsNothingAndErrorsGoToTheSystemLog) {
  power_on();
  std::int32_t logged = -1;
  run("emb://e2e.tml", {{"emb://e2e.tml",
                         [&] {
                           EXPECT_EQ(paper.lines.size(), 0u);
                           logged = *cvbr_var_int(system_scope, "cvbr.log_size");
                         },
                         key('2')},
                        {"emb://embedded.tml#error", nullptr, 0}});
  EXPECT_EQ(paper.lines.size(), 0u);
  EXPECT_GT(*cvbr_var_int(system_scope, "cvbr.log_size"), logged);
}

// The error page names the error it is shown for: its text and its code.
TEST_F(EndToEnd, ErrorPageNamesTheErrorItIsShownFor) {
  power_on();
  ASSERT_EQ(cvbr_var_set_text(system_scope, "err.description", "OK"), 0);
  run("emb://e2e.tml", {{"emb://e2e.tml", nullptr, key('9')}, {"emb://embedded.tml#error", nullptr, 0}});
  const std::string description = text("err.description");
  EXPECT_NE(description.find("HTTP client error."), std::string::npos) << description;
  EXPECT_NE(description.find("err id: -32616."), std::string::npos) << description;
  EXPECT_EQ(text("err.code.high"), "-32616");
  const std::string low = text("err.code.low");
  EXPECT_EQ(text("err.code.low_text"), low == "0" ? "" : low);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_GT(inked(shown[1]), 500u);
}

// The error page met when the gateway is down shows its words whole, the
// low-level code apart from its label ("Low-level code -14891"), at a fixed
// time of day so that the page's description is the same on every run.
TEST_F(EndToEnd, ErrorPageOfAGatewayThatIsDownShowsItsWordsWhole) {
  // A loopback port bound and not listening: every connection is refused.
  const int closed = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(closed, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&a), &len), 0);
  const FixedClock clock;
  power_on();
  configure_gateway(ntohs(a.sin_port));
  run("emb://e2e.tml", {{"emb://e2e.tml", nullptr, key('9')}, {"emb://embedded.tml#error", nullptr, 0}});
  ::close(closed);
  EXPECT_EQ(text("err.code.low"), "-14891");
  const Canvas* current = zuk::sim::hmi_state().channels[0].config.wcanvas;
  EXPECT_TRUE(zuk_test::matches_approved_in(
      ZUK_E2E_GOLDEN_DIR, zuk_test::display_picture_rgb(current != nullptr ? *current : screen()),
      "error_page_gateway_down"));
}

// After printing the stored posts the display says so while it waits for
// the key, instead of the progress bar the printing left.
TEST_F(EndToEnd, StoredPostsShowTheirResultWhileWaiting) {
  power_on();
  std::vector<std::uint8_t> progress;
  run(CVBR_EMBEDDED_URI, {{"emb://embedded.tml", nullptr, key('1')},
                          {"emb://e_menu.tml", nullptr, key('1')},
                          {"emb://e_menu.tml#posts", nullptr, kRawEnter},
                          {"emb://e_menu.tml#menu", nullptr, 0}});
  ASSERT_EQ(shown.size(), 4u);
  const std::vector<std::uint8_t>& result = shown[2];
  // Text from the top line down, and none where the progress bar would be.
  const Canvas& c = screen();
  ASSERT_EQ(c.depth, 8);
  const auto row_inked = [&](int y) {
    return std::any_of(result.begin() + y * c.w, result.begin() + (y + 1) * c.w,
                       [&](std::uint8_t b) { return b != result[0]; });
  };
  EXPECT_TRUE(row_inked(8));
  EXPECT_FALSE(row_inked(c.h / 2 + 4));
  EXPECT_GT(paper.inked_lines(), 10u);
}

// The paper-feed key moves the paper by four text lines: the receipt, the
// feed, and the receipt again, as the printer window shows them.
TEST_F(EndToEnd, FeedMovesThePaperByFourTextLines) {
  power_on();
  std::size_t before_feed = 0;
  std::size_t after_feed = 0;
  run("emb://e2e.tml", {{"emb://e2e.tml", nullptr, key('5')},
                        {"emb://e2e.tml#start", [&] { before_feed = paper.lines.size(); }, kRawFeed},
                        {"emb://e2e.tml#start", [&] { after_feed = paper.lines.size(); }, key('5')},
                        {"emb://e2e.tml#start", nullptr, 0}});
  ASSERT_GT(before_feed, 0u);
  // Four blank text lines of the standard font, at least 16 dots each.
  const std::size_t fed = after_feed - before_feed;
  EXPECT_EQ(fed % 4, 0u);
  EXPECT_GE(fed, 4u * 16u);
  for (std::size_t i = before_feed; i < after_feed; ++i)
    EXPECT_TRUE(std::all_of(paper.lines[i].begin(), paper.lines[i].end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(same_as_approved(paper_picture(paper, 0), "feed_between_receipts"));
}

// Where a touch finds a drawn element: its middle, on a screen that is not
// scrolled.
struct Point {
  int x;
  int y;
};
Point centre_of(const zuk::rnm::CDrawable& d) { return {d.x_glob + d.width / 2, d.y_glob + d.height / 2}; }
void touch(Point p) { sim_touch_scr_event(0, static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), 1); }

// The middle of a key of the on-screen keyboard of this model.
Point keyboard_key(int key) {
  const vkbrd_descr& d = *vkbrd_get_config();
  const rect& r = (*d.config->keys)[static_cast<std::size_t>(key)];
  return {d.fpm_config->kbrd.x + r.x + r.w / 2, d.fpm_config->kbrd.y + r.y + r.h / 2};
}

rnm_focus_element* focused() { return cvbr_focus_get_rnm_focus(cvbr_context.focus); }

// On a touch model: a touched text input opens the on-screen keyboard, what
// is typed there reaches the next screen, a drop-down picked by touch shows
// its value at once with its pop-up gone, and a touched link is followed.
TEST_F(EndToEnd, TouchModelTypesPicksAndFollowsLinks) {
  restart_as(6780);
  power_on();
  const int down = built_in_key(6780, HMI_KEY_F1);
  std::vector<rnm_focus_element*> fields;  // the input, list box, drop-down and button
  const auto note = [&] { fields.push_back(focused()); };
  const auto at = [&](std::size_t i) { return centre_of(*static_cast<zuk::rnm::CDrawable*>(fields.at(i)->ptr)); };
  const auto drop = [&] { return static_cast<zuk::rnm::CDropDown*>(fields.at(2)->ptr); };
  const auto press = [](int key) { return [key] { touch(keyboard_key(key)); }; };
  // What the display shows, in its own colours.
  const auto display_grab = [this] {
    const Canvas* current = zuk::sim::hmi_state().channels[0].config.wcanvas;
    return zuk_test::display_picture_rgb(current != nullptr ? *current : screen());
  };
  zuk_test::RgbPicture picked;
  Point link{};
  const std::string form = "emb://touch.tml";
  run("emb://touch.tml",
      {{form, note, down},
       {form, note, down},
       {form, note, down},
       {form, note, 0, [&] { touch(at(0)); }},
       {form, [] { EXPECT_EQ(vkbrd_is_active(), 1); }, 0, press(vkbrd_shift)},
       {form, nullptr, 0, press(vkbrd_j)},
       {form, nullptr, 0, press(vkbrd_a)},
       {form, nullptr, 0, press(vkbrd_n)},
       {form, nullptr, 0, press(vkbrd_e)},
       {form, nullptr, 0, press(vkbrd_enter)},
       {form, [] { EXPECT_EQ(vkbrd_is_active(), 0); }, 0, [&] { touch(at(2)); }},
       {form, [&] { EXPECT_TRUE(drop()->is_open()); }, 0,
        [&] {
          // The pop-up's second line.
          const zuk::rnm::CList& l = *drop()->list_box;
          touch({l.x + l.width / 2, l.y + l.get_max_frame() + l.line_height() * 3 / 2});
        }},
       {form,
        [&] {
          EXPECT_FALSE(drop()->is_open());
          picked = display_grab();
        },
        0, [&] { touch(at(3)); }},
       {form + "#done",
        [&] {
          auto* anchor = static_cast<zuk::rnm::CAnchor*>(focused()->ptr);
          ASSERT_EQ(focused()->type, RNM_ANCHOR);
          // The link's text, not the anchor around it (its units lie in the
          // anchor's own coordinates).
          const auto& label = static_cast<const zuk::rnm::CFormattedText&>(*anchor->objs.front());
          const Point unit = centre_of(*label.units.front());
          link = {anchor->x_glob + unit.x, anchor->y_glob + unit.y};
        },
        0, [&] { touch(link); }},
       {form + "#linked", nullptr, 0}});
  EXPECT_EQ(text("t.name"), "Jane");
  EXPECT_EQ(text("t.size"), "medium");
  ASSERT_FALSE(picked.rgb.empty());
  EXPECT_TRUE(zuk_test::matches_approved_in(ZUK_E2E_GOLDEN_DIR, picked, "touch_dropdown_picked"));
}

// The raw code of a browser key on a model's keypad.
int raw_key(int model, int browser_key) {
  const KeyMappingMode mode = model_keymap(std::to_string(model));
  for (int raw = 1; raw < 256; ++raw)
    if (keymap_key(mode, raw) == browser_key) return raw;
  ADD_FAILURE() << "no key " << browser_key << " on " << model;
  return 0;
}

// A form's button where the focus keys found it, to be touched on a later
// showing of the form (it lies where it did on every showing).
struct ButtonSpot {
  Point at{};
  // A step's check: the focus is on a button of `type`, noted.
  std::function<void()> note(InputType type) {
    return [this, type] {
      ASSERT_EQ(focused()->focusElements.input.type, type);
      at = centre_of(*static_cast<zuk::rnm::CDrawable*>(focused()->ptr));
    };
  }
  // A step's act: the noted button touched.
  std::function<void()> touch_it() {
    return [this] {
      ASSERT_NE(at.x, 0);
      touch(at);
    };
  }
};

// Without a touch screen OK opens a focused list box or drop-down, DOWN and
// OK pick in it, STOP closes it unchanged; the focus keys move past it.
TEST_F(EndToEnd, KeypadOnlyModelsOpenAndPickInLists) {
  for (const int model : {5100, 8500}) {
    SCOPED_TRACE(model);
    restart_as(model);
    power_on();
    const int ok = raw_key(model, CVBR_KEY_ENTER);
    const int down = raw_key(model, CVBR_KEY_DOWN);
    const int stop = raw_key(model, CVBR_KEY_STOP);
    const auto list = [](bool open, const char* name, const char* value) {
      return [=] {
        const rnm_focus_element* f = focused();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->type, RNM_LIST);
        EXPECT_EQ(f->inner_nav != 0, open);
        EXPECT_EQ(text(name), value);
      };
    };
    const std::string form = "emb://touch.tml";
    run("emb://touch.tml", {{form, nullptr, down},
                            {form, list(false, "t.fruit", "apple"), ok},
                            {form, list(true, "t.fruit", "apple"), down},
                            {form, nullptr, ok},
                            {form, list(false, "t.fruit", "banana"), ok},
                            {form, nullptr, down},
                            {form, nullptr, down},
                            {form, list(true, "t.fruit", "banana"), stop},
                            {form, list(false, "t.fruit", "banana"), down},
                            {form, list(false, "t.size", "small"), ok},
                            {form, list(true, "t.size", "small"), down},
                            {form, nullptr, ok},
                            {form, list(false, "t.size", "medium"), ok},
                            {form, nullptr, down},
                            {form, nullptr, down},
                            {form, list(true, "t.size", "medium"), stop},
                            {form, list(false, "t.size", "medium"), down},
                            {form, nullptr, ok},
                            {form + "#done", nullptr, 0}});
    EXPECT_EQ(text("t.fruit"), "banana");
    EXPECT_EQ(text("t.size"), "medium");
  }
}

// However a form is submitted, it goes on only with every field within its
// limits, whatever the field's past: the first field that fails, in the
// page's order, is refused with its own words and takes the focus, and the
// form stays until it is mended.
TEST_F(EndToEnd, EverySubmitChecksEveryField) {
  restart_as(6780);
  power_on();
  const int down = raw_key(6780, CVBR_KEY_DOWN);
  const int ok = raw_key(6780, CVBR_KEY_ENTER);
  const std::string form = "emb://pay.tml";
  // The payer and the amount, once the form is shown; the button.
  std::vector<rnm_focus_element*> fields;
  const auto note = [&] {
    if (fields.empty()) fields = RnmInputs(cvbr_context.rnm);
    ASSERT_EQ(fields.size(), 2u);
  };
  ButtonSpot button;
  const auto on_button = button.note(INP_SUBMIT);
  const auto touch_button = button.touch_it();
  struct Path {
    const char* name;
    std::vector<Step> steps;  // up to the submit
    std::size_t refused;      // the field refused
    const char* reason;
  };
  const Path paths[] = {
      {"OK on the untouched payer", {{form, note, ok}}, 0, "Too short"},
      {"OK on the typed payer", {{form, note, key('2')}, {form, nullptr, ok}}, 1, "Too small"},
      {"DOWN to the button, OK", {{form, note, down}, {form, nullptr, down}, {form, on_button, ok}}, 0,
       "Too short"},
      {"DOWN to a typed amount, the button touched",
       {{form, note, down},
        {form, nullptr, key('1')},
        {form, nullptr, key('1')},
        {form, nullptr, 0, touch_button}},
       1, "Too big"},
      {"the button touched", {{form, note, 0, touch_button}}, 0, "Too short"},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    fields.clear();
    ASSERT_EQ(cvbr_var_set_text(system_scope, "p.name", ""), 0);
    ASSERT_EQ(cvbr_var_set_text(system_scope, "err.baddata_reason", ""), 0);
    std::vector<Step> steps = path.steps;
    // The refusal, in the field's words, over the form with the field
    // focused; answered, the form waits on that field.
    steps.push_back({form,
                     [&] {
                       EXPECT_EQ(cvbr_context.baddata_flag, 1);
                       EXPECT_EQ(focused(), fields.at(path.refused));
                       // The field's own bad-data screen is the one shown.
                       EXPECT_EQ(static_cast<const void*>(cvbr_context.rnm->data),
                                 fields.at(path.refused)->focusElements.input.baddata);
                       EXPECT_EQ(text("err.baddata_reason"), path.reason);
                     },
                     ok});
    steps.push_back({form,
                     [&] {
                       EXPECT_EQ(cvbr_context.baddata_flag, 0);
                       EXPECT_EQ(focused(), fields.at(path.refused));
                     },
                     0});
    run("emb://pay.tml", steps);
    EXPECT_EQ(text("p.amount"), "0");  // nothing out of range was kept
  }
}

// The form check at a submit judges every untouched field by its variable's
// whole value and stores nothing: a passing value is left exactly as it was
// (a text longer than the entry's buffer, a date with its time, a number
// with its leading zeros), and one past its limit is refused.
TEST_F(EndToEnd, SubmitKeepsTheValuesItChecks) {
  power_on();
  const tml_datetime when{2024, 5, 6, 12, 34, 56, 0, 0};
  const auto date_of = [](const char* name) {
    tml_datetime out{};
    auto value = VarlibRead(system_scope, name);
    if (value && *value != nullptr) out = *static_cast<const tml_datetime*>(*value);
    return out;
  };
  const std::string form = "emb://keep.tml";
  struct Case {
    std::size_t note_length;
    const char* reason;  // null: passed on to the next screen
  };
  // The field's limit is 200 characters: the entry's buffer holds 127.
  for (const Case& c : {Case{200, nullptr}, Case{201, "Too long"}}) {
    SCOPED_TRACE(c.note_length);
    std::string note;
    for (std::size_t i = 0; i < c.note_length; ++i) note += static_cast<char>('a' + i % 26);
    // As the gateway would have set them, once the page declared them.
    const auto set = [&] {
      ASSERT_EQ(cvbr_var_set_text(system_scope, "k.note", note.c_str()), 0);
      ASSERT_EQ(VarlibCast(system_scope, "k.when", &when, TML_VAR_DATE, nullptr, 0), 0);
      ASSERT_EQ(cvbr_var_set_text(system_scope, "k.count", "0042"), 0);
      ASSERT_EQ(cvbr_var_set_text(system_scope, "err.baddata_reason", ""), 0);
    };
    // OK on the note, which has the focus.
    if (c.reason == nullptr) {
      run("emb://keep.tml", {{form, set, kRawEnter}, {form + "#kept", nullptr, 0}});
    } else {
      run("emb://keep.tml",
          {{form, set, kRawEnter}, {form, [&] { EXPECT_EQ(cvbr_context.baddata_flag, 1); }, 0}});
      EXPECT_EQ(text("err.baddata_reason"), c.reason);
    }
    EXPECT_EQ(text("k.note"), note);
    const tml_datetime kept = date_of("k.when");
    EXPECT_EQ(std::vector<int>({kept.year, kept.month, kept.day, kept.hours, kept.min, kept.sec}),
              std::vector<int>({2024, 5, 6, 12, 34, 56}));
    EXPECT_EQ(text("k.count"), "0042");
  }
}

// A reset button undoes the screen's changes and goes on without the form
// check, by key or by touch, even with a field out of its limits (the
// amount, 0 where 1 to 10 are asked for) and whatever was typed.
TEST_F(EndToEnd, ResetGoesOnWithTheValuesUndone) {
  restart_as(6780);
  power_on();
  const int down = raw_key(6780, CVBR_KEY_DOWN);
  const int ok = raw_key(6780, CVBR_KEY_ENTER);
  const std::string form = "emb://reset.tml";
  ButtonSpot button;
  const auto on_button = button.note(INP_RESET);
  const auto touch_button = button.touch_it();
  const auto note_typed = [&] { EXPECT_NE(text("r.note"), "before"); };
  struct Path {
    const char* name;
    std::vector<Step> steps;  // up to the reset
  };
  const Path paths[] = {
      {"DOWN to the button, OK", {{form, nullptr, down}, {form, nullptr, down}, {form, on_button, ok}}},
      {"a typed note, DOWN to the button, OK",
       {{form, nullptr, key('2')}, {form, nullptr, down}, {form, note_typed, down}, {form, on_button, ok}}},
      {"the button touched", {{form, nullptr, 0, touch_button}}},
      {"an amount typed out of its limits, the button touched",
       {{form, nullptr, down}, {form, nullptr, key('0')}, {form, nullptr, key('0')}, {form, nullptr, 0, touch_button}}},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    ASSERT_EQ(cvbr_var_set_text(system_scope, "err.baddata_reason", ""), 0);
    std::vector<Step> steps = path.steps;
    steps.push_back({form + "#done", [] { EXPECT_EQ(cvbr_context.baddata_flag, 0); }, 0});
    run("emb://reset.tml", steps);
    EXPECT_EQ(text("r.note"), "before");
    EXPECT_EQ(text("r.amount"), "0");
    EXPECT_EQ(text("err.baddata_reason"), "");
  }
}

// Without a touch screen (5100) the keys alone reach a reset button past a
// field typed out of its limits (the amount, 0 where 1 to 10 are asked
// for): OK there goes on with the values undone, nothing refused. The field
// left so is checked further on: a key onto anything but a reset button
// refuses it, from the field or from the button, and the field taken again
// is edited on from what was typed.
TEST_F(EndToEnd, KeysReachAResetButtonPastAFieldOutOfItsLimits) {
  restart_as(5100);
  power_on();
  const int down = raw_key(5100, CVBR_KEY_DOWN);
  const int up = raw_key(5100, CVBR_KEY_UP);
  const int ok = raw_key(5100, CVBR_KEY_ENTER);
  const int clear = raw_key(5100, CVBR_KEY_CLEAR);
  const std::string form = "emb://reset.tml";
  // The focus on an element of `type`, nothing refused.
  const auto on = [](InputType type) {
    return [type] {
      ASSERT_NE(focused(), nullptr);
      EXPECT_EQ(focused()->focusElements.input.type, type);
      EXPECT_EQ(cvbr_context.baddata_flag, 0);
    };
  };
  // Refused: the amount keeps the focus, under its bad-data screen.
  const auto amount_refused = [] {
    EXPECT_EQ(cvbr_context.baddata_flag, 1);
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->focusElements.input.varname, "r.amount");
  };
  struct Path {
    const char* name;
    std::vector<Step> steps;
    const char* reason;
    const char* amount;  // its variable's value at the end
  };
  const Path paths[] = {
      {"0 typed, DOWN to the reset button, OK",
       {{form, nullptr, down},
        {form, nullptr, key('0')},
        {form, nullptr, down},
        {form, on(INP_RESET), ok},
        {form + "#done", nullptr, 0}},
       "", "0"},
      {"0 typed, UP to the note",
       {{form, nullptr, down}, {form, nullptr, key('0')}, {form, nullptr, up}, {form, amount_refused, 0}},
       "Too small", "0"},
      {"0 typed, DOWN to the reset button, DOWN to the submit button",
       {{form, nullptr, down},
        {form, nullptr, key('0')},
        {form, nullptr, down},
        {form, on(INP_RESET), down},
        {form, amount_refused, 0}},
       "Too small", "0"},
      {"11 typed, DOWN to the reset button, UP to the amount, C, UP to the note",
       {{form, nullptr, down},
        {form, nullptr, key('1')},
        {form, nullptr, key('1')},
        {form, nullptr, down},
        {form, on(INP_RESET), up},
        {form, on(INP_NUMBER), clear},
        {form, nullptr, up},
        {form, on(INP_TEXT), 0}},
       "", "1"},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    ASSERT_EQ(cvbr_var_set_text(system_scope, "err.baddata_reason", ""), 0);
    run("emb://reset.tml", path.steps);
    EXPECT_EQ(text("err.baddata_reason"), path.reason);
    EXPECT_EQ(text("r.amount"), path.amount);
  }
}

}  // namespace
