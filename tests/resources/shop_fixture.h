// The shop example's set-up: a program directory with the simulator's files
// for the shop (cards, barcodes, the other application's answers), the test
// gateway serving the shop's pages and its documents (service list, card
// tables, replies to transactions and reconciliations), and a blank
// terminal that initialises from it and takes its configuration.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/cvbr/engine/cvbr_focus.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/rnm/rnm_focus.h"
#include "browser/services/manager/service_manager.h"
#include "browser/trans/trans_steps.h"
#include "platforms/simulator/gui/emv_config.h"
#include "platforms/simulator/gui/mag_config.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/mag_reader.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "platforms/terminal/async/model_keypad.h"
#include "platforms/terminal/filemngt/file_op_cut.h"
#include "tests/browser/rnm/golden_screen.h"
#include "tests/network/media/gateway/gateway_process.h"
#include "tests/resources/e2e_fixture.h"
#include "tests/resources/shop_pages.h"
#include "tml_cases.h"
#include "utils/common/byte_order.h"
#include "utils/tracelog/tracelog_state.h"
#include "varlib/varlib.h"

namespace shop {

using e2e::fs::path;

// Where the gateway serves the shop's pages, its start page and the sale,
// as the browser addresses a page of the service "Shop" (which the
// gateway's list names; the store's scope goes by its id).
inline constexpr const char* kShopDir = "vas/shop";
inline constexpr const char* kStartUri = "Shop:///vas/shop/start.tml";
inline constexpr const char* kSaleUri = "Shop:///vas/shop/sale.tml";
inline constexpr const char* kEodUri = "Shop:///vas/shop/eod.tml";
inline constexpr const char* kService = "Shop";
// The start page's menu, where every flow of the shop ends.
inline const std::string kStartMenu = std::string(kStartUri) + "#menu";

class ShopTest : public e2e::EndToEnd {
 protected:
  static constexpr int kActed = -1;
  void SetUp() override {
    EndToEnd::SetUp();
    lay_out_shop();
    ASSERT_EQ(init_mag_reader(), 0);
    start_gateway("blank");
  }

  void TearDown() override {
    (void)page_saves_done();
    EndToEnd::TearDown();
    gateway_.reset();
  }

  // The gateway over TLS, in `mode`: "blank" initialises the terminal on
  // its first connection, "normal" serves one it initialised before.
  // `extra`: more of the gateway's options (a delayed answer).
  void start_gateway(const char* mode, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"--id", "any", "--mode", mode, "--pages", (root_ / "gateway").string(),
                                  "--replies", ZUK_SHOP_GATEWAY_DATA};
    args.insert(args.end(), extra.begin(), extra.end());
    gateway_ = std::make_unique<GatewayProcess>(ZUK_TEST_GATEWAY, args, true);
    ASSERT_NE(gateway_->port(), 0);
  }
  // The gateway out of reach: the terminal is told a port where nobody
  // listens.
  static void gateway_unreachable() { e2e::set_setting("cvgw.port", std::to_string(free_loopback_port())); }
  // The gateway back after it was gone, at the port the terminal is told.
  void restart_gateway(const std::vector<std::string>& extra = {}) {
    start_gateway("normal", extra);
    e2e::set_setting("cvgw.port", std::to_string(gateway_->port()));
  }

  // The simulator's "common" with the shop's files over it, and the shop's
  // pages in the gateway's pages directory.
  // The program directory is new, as a "-clean" start leaves it.
  void lay_out_shop() const {
    for (const char* from : {ZUK_PROGRAM_DIR "/common", ZUK_SHOP_SIMULATOR_DIR})
      e2e::fs::copy(from, root_ / "common",
                    e2e::fs::copy_options::recursive | e2e::fs::copy_options::overwrite_existing);
    const path pages = root_ / "gateway" / kShopDir;
    const path services = root_ / "gateway" / "vas" / "services";
    e2e::fs::create_directories(pages);
    e2e::fs::create_directories(services);
    for (const tml_case_doc& c : tml_case_docs) {
      const std::string bytes(c.bytes, c.bytes + c.size);
      if (is_shop_page(c.name)) write_host(pages / (std::string(c.name) + ".tml"), bytes);
      if (c.name == kGatewayStartPage) write_host(services / "idle.tml", bytes);
    }
  }

  // A blank terminal initialises from its menu, as a merchant starts one:
  // the gateway hands it its password, then its configuration (the
  // service list at once; the shop's card tables with its first page).
  void initialise_blank_terminal() {
    ASSERT_EQ(CvbrPowerOn(), 0);
    ASSERT_EQ(text("terminal.password"), "");
    e2e::configure_network();
    const std::string item = "127.0.0.1:" + std::to_string(gateway_->port());
    e2e::set_setting("cvgw.init_list", item);
    e2e::set_setting("cvgw.def_ip_ports", item);
    e2e::set_setting("cvbr.pin_init", "1234");
    run(CVBR_EMBEDDED_URI, {{"emb://embedded.tml", nullptr, e2e::key('1')},
                            {"emb://e_menu.tml", nullptr, e2e::key('6')},
                            {"emb://e_menu.tml#init_done", nullptr, e2e::kRawEnter},
                            {"emb://embedded.tml", nullptr, 0}});
    ASSERT_EQ(text("terminal.password"), "pw");
    shown.clear();
  }

  // The terminal switched off and on again, its disk kept: powered on as
  // `model` with the simulator's cards and the test's network settings.
  void power_cycle_terminal(int model = 8550) {
    model_ = model;
    restart_as(model);
    power_on_again();
  }
  // The power cut while the browser ran: switched off with the browser's
  // marker of a run in progress ("isrunning") left on its disk, then on.
  void power_cut_terminal() {
    restart_as(model_);
    write_host(root_ / "isrunning", "");
    power_on_again();
  }

  void power_on_again() {
    ASSERT_EQ(init_mag_reader(), 0);
    ASSERT_EQ(CvbrPowerOn(), 0);
    e2e::configure_network();
  }

  // What the terminal writes of its disk (the program's files and the
  // gateway's pages aside) copied to `to`; and laid back from it while the
  // terminal is off.
  static bool written_by_the_terminal(const e2e::fs::path& entry) {
    const std::string name = entry.filename().string();
    return name != "gateway" && name != "emb" && name != "font" && name != "images" && name != "common";
  }
  void save_disk(const e2e::fs::path& to) const {
    e2e::fs::remove_all(to);
    e2e::fs::create_directories(to);
    for (const auto& entry : e2e::fs::directory_iterator(root_))
      if (written_by_the_terminal(entry.path()))
        e2e::fs::copy(entry.path(), to / entry.path().filename(), e2e::fs::copy_options::recursive);
  }
  void restore_disk(const e2e::fs::path& from) {
    restart_as(model_);
    for (const auto& entry : e2e::fs::directory_iterator(root_))
      if (written_by_the_terminal(entry.path())) e2e::fs::remove_all(entry.path());
    for (const auto& entry : e2e::fs::directory_iterator(from))
      e2e::fs::copy(entry.path(), root_ / entry.path().filename(), e2e::fs::copy_options::recursive);
    power_on_again();
  }
  // The raw code of the running model's key for the browser's key
  // `browser_key` (CVBR_KEY_ENTER, CVBR_KEY_STOP, ...).
  int raw_key(int browser_key) const {
    const KeyMappingMode mode = model_keymap(std::to_string(model_));
    for (int raw = 1; raw < 256; ++raw)
      if (keymap_key(mode, raw) == browser_key) return raw;
    ADD_FAILURE() << "no key " << browser_key << " on " << model_;
    return 0;
  }

  // The sale's first steps: the amount typed on the keypad in cents, then
  // ENTER; the card screen follows.
  std::vector<e2e::Step> amount_typed(const std::string& cents) const {
    std::vector<e2e::Step> steps;
    for (const char digit : cents) steps.push_back({kSaleUri, nullptr, e2e::key(digit)});
    steps.push_back({kSaleUri, nullptr, raw_key(CVBR_KEY_ENTER)});
    return steps;
  }
  // The steps after them, one list.
  static std::vector<e2e::Step> then(std::vector<e2e::Step> first, const std::vector<e2e::Step>& next) {
    first.insert(first.end(), next.begin(), next.end());
    return first;
  }

  // The sale's screen `screen`, as the browser names it.
  static std::string sale_at(const char* screen) { return std::string(kSaleUri) + "#" + screen; }
  // Swipes the simulator's card of that name through the reader.
  static std::function<void()> swipe(const char* card) {
    return [card] { mag_card_swipe(card); };
  }
  // One sale of `cents` swiped with `card` and approved on a model with a
  // printer: confirmed on a key, printed with a line for the cardholder's
  // signature, which the merchant checks; back at the shop's start page.
  void sell(const std::string& cents, const char* card = "Good card") {
    run(kSaleUri, then(amount_typed(cents), {{sale_at("card"), nullptr, 0, swipe(card)},
                                             {sale_at("approved"), nullptr, e2e::key('1')},
                                             {sale_at("check_signature"), nullptr, e2e::key('1')},
                                             {kStartMenu, nullptr, 0}}));
  }

  // Runs the browser from `uri`, whatever screens come: each one that waits
  // for a key is answered with the key `decide` gives for it, 0 ending the
  // run, kActed none (decide acted on it otherwise: a card swiped).
  void follow(const char* uri, const std::function<int(const std::string& screen)>& decide) {
    int idle = 0;
    std::string seen;
    pump.during_wait = [&](int) {
      // The address the run starts from names no screen yet: the last
      // run's state still shows until its first screen is open. A screen
      // that goes on by itself may be met waiting once on its way: one
      // that waits for the user is met twice in a row.
      const std::string now = text("cvbr.current_uri");
      const bool settled = waits_for_user() && now != uri && now == seen;
      seen = waits_for_user() ? now : std::string();
      if (!settled) {
        if (++idle > 2000) throw e2e::RunStopped{};
        return;
      }
      idle = 0;
      seen.clear();
      const int key = decide(now);
      if (key == 0) throw e2e::RunStopped{};
      if (key != kActed) sim_key_pressed(0, key);
    };
    try {
      (void)CvbrRun(uri, nullptr, 0, nullptr, 0);
    } catch (const e2e::RunStopped&) {
      (void)cvbr_exit();
    }
    pump.during_wait = nullptr;
  }
  // The shop's start page after a power-on, a key on each of its screens
  // until its menu: each screen that waits goes to `met`.
  void start_page(std::vector<std::string>& met) {
    follow(kStartUri, [&](const std::string& screen) {
      met.push_back(screen);
      return screen == kStartMenu || met.size() > 10 ? 0 : e2e::key('1');
    });
  }
  // A sale from the shop's start page as a merchant makes it: Sale (the
  // menu's first line), the amount `cents`, `card` on the card's screen (a
  // card swiped or inserted), then on every screen after the key `answer`
  // gives for it (kActed: it acted otherwise), a key where it gives none,
  // until the start page again. Each screen that waits goes to `met`, at
  // most 30.
  void sale_from_the_menu(const std::string& cents, std::vector<std::string>& met,
                          const std::function<void()>& card,
                          const std::function<std::optional<int>(const std::string&)>& answer = nullptr) {
    std::size_t typed = 0;
    bool opened = false;
    follow(kStartUri, [&](const std::string& screen) {
      met.push_back(screen);
      if (met.size() > 30) return 0;
      if (screen == kStartMenu) return std::exchange(opened, true) ? 0 : raw_key(CVBR_KEY_ENTER);
      if (screen == kSaleUri) return typed < cents.size() ? e2e::key(cents[typed++]) : raw_key(CVBR_KEY_ENTER);
      if (screen == sale_at("card")) {
        card();
        return kActed;
      }
      if (answer)
        if (const std::optional<int> key = answer(screen)) return *key;
      return e2e::key('1');
    });
  }
  // Whether a screen is the shop's words (never the browser's error page).
  static bool the_shops(const std::string& screen) { return screen.starts_with("Shop:///vas/shop/"); }
  // The shop's totals of sales in euro, as the transactions keep them in
  // "reconcil.storage": {count, amount in cents}, {0, 0} when none.
  struct Totals {
    std::uint32_t count = 0;
    std::uint32_t amount = 0;
    bool operator==(const Totals&) const = default;
  };
  // The shop's scope in the store, when it is open.
  static tml_scope* shop_scope() {
    auto id = ServiceGetId(kService);
    if (!id) return nullptr;
    auto scope = VarlibGetScope(*id);
    return scope ? *scope : nullptr;
  }
  static Totals totals() {
    tml_scope* scope = shop_scope();
    if (scope == nullptr) return {};
    auto value = VarlibRead(scope, "reconcil.storage");
    if (!value || *value == nullptr) return {};
    const auto* o = static_cast<const tml_opaque*>(*value);
    for (std::size_t at = 0; o->bytes != nullptr && at + TRANS_TOTAL_SIZE <= o->length; at += TRANS_TOTAL_SIZE) {
      const std::span<const std::uint8_t> total(o->bytes + at, TRANS_TOTAL_SIZE);
      if (std::memcmp(total.data(), "01978", 5) == 0) return {zuk::le::read32(total, 5), zuk::le::read32(total, 9)};
    }
    return {};
  }
  // The shop's integer variable `name`.
  static std::int32_t shop_int(const char* name) {
    tml_scope* scope = shop_scope();
    if (scope == nullptr) return -1;
    auto value = cvbr_var_int(scope, name);
    return value ? *value : -1;
  }
  static std::string shop_text(const char* name) {
    tml_scope* scope = shop_scope();
    if (scope == nullptr) return "<no service>";
    auto value = cvbr_var_text(scope, name);
    return value ? *value : "<error>";
  }

  // The display as it shows now, against its approved picture.
  ::testing::AssertionResult display_is(const std::string& name) {
    const Canvas* current = zuk::sim::hmi_state().channels[0].config.wcanvas;
    return zuk_test::matches_approved_in(ZUK_E2E_GOLDEN_DIR,
                                         zuk_test::display_picture_rgb(current != nullptr ? *current : screen()), name);
  }

  // The posts the gateway received to `path`, whatever host their address
  // names.
  std::size_t posts_to(const std::string& path) const {
    const std::string log = gateway_->log();
    std::size_t n = 0;
    for (auto at = log.find("\npost "); at != std::string::npos; at = log.find("\npost ", at + 1)) {
      const std::size_t from = at + 6;
      std::string uri = log.substr(from, log.find(' ', from) - from);
      if (const auto scheme = uri.find("://"); scheme != std::string::npos) uri.erase(0, uri.find('/', scheme + 3));
      if (uri == path) ++n;
    }
    return n;
  }

  // The focused signature box; null, a failure, when the focus is elsewhere.
  static const rnm_input* signature_box() {
    const rnm_focus_element* f = cvbr_focus_get_rnm_focus(cvbr_context.focus);
    const bool is_box = f != nullptr && f->type == RNM_INPUT && f->focusElements.input.type == INP_SIGNATURE;
    EXPECT_TRUE(is_box);
    return is_box ? &f->focusElements.input : nullptr;
  }
  // A stroke across the middle of the focused signature box, pressed, moved
  // and released, as the cardholder signs.
  static void sign_in_the_box() {
    const rnm_input* box = signature_box();
    if (box == nullptr) return;
    const auto y = static_cast<std::int16_t>(box->y + box->h / 2);
    sim_touch_scr_event(0, static_cast<std::int16_t>(box->x + 10), y, 1);
    sim_touch_scr_event(0, static_cast<std::int16_t>(box->x + box->w - 10), y, 2);
    sim_touch_scr_event(0, static_cast<std::int16_t>(box->x + box->w - 10), y, 0);
  }
  // A tap, pressed and released, on Done, the button below the box.
  static void tap_done() {
    const rnm_input* box = signature_box();
    if (box == nullptr) return;
    const auto x = static_cast<std::int16_t>(box->x + 10);
    const auto y = static_cast<std::int16_t>(box->y + box->h + 10);
    sim_touch_scr_event(0, x, y, 1);
    sim_touch_scr_event(0, x, y, 0);
  }

  // The saves of the shop's own saved variables (its persistent file, as
  // each screen's settings are committed), counted from
  // count_page_saves() on: the save numbered `refused` (1 the first, 0
  // none) is refused at its first call, the open of its scratch copy, as a
  // disk refuses one write, every other call working; from the save
  // numbered `cut` on (0 never) the power is cut (fileop_cut_after). The
  // screen each save came on goes to `screens`. With `terminals_too`, the
  // saves of the terminal's own saved variables count too, which each
  // screen change commits after the page's: refused, the screen fails alike.
  struct PageSaves {
    std::string scratch;    // "Opening file c:/varlib/xn<id>tmp"
    std::string terminals;  // the terminal's own, or none
    int refused = 0;
    int cut = 0;
    std::vector<std::string> screens;
    bool cut_met() const { return cut > 0 && static_cast<int>(screens.size()) >= cut; }
  };
  static PageSaves& page_saves() {
    static PageSaves saves;
    return saves;
  }
  static void count_page_saves(int refused = 0, int cut = 0, bool terminals_too = false) {
    const auto id = ServiceGetId(kService);
    ASSERT_TRUE(static_cast<bool>(id));
    page_saves() = PageSaves{std::string("Opening file c:/varlib/xn000") + *id + "tmp",
                             terminals_too ? "Opening file c:/varlib/xn0000000tmp" : "", refused, cut, {}};
    watch_traces();
  }
  // Saves no longer counted (nor cut); whether the one to refuse was met.
  static bool page_saves_done() {
    PageSaves& saves = page_saves();
    const bool met = saves.refused > 0 && static_cast<int>(saves.screens.size()) >= saves.refused;
    saves.scratch.clear();
    zuk::terminal::fileop_cut_clear();
    return met;
  }
  // How many screens were set up since the traces were first watched.
  static int& screens_entered() {
    static int n = 0;
    return n;
  }
  // The trace lines watched from here on (again after a power-on, which
  // sets the trace up anew): the saves above and the screens set up. A
  // stream that wraps this one and is wrapped by it in turn sees each line
  // once.
  static void watch_traces() {
    static void (*real)(const char*, std::size_t) = nullptr;
    static void (*const hook)(const char*, std::size_t) = [](const char* line, std::size_t size) {
      static bool inside = false;
      if (inside) return;
      inside = true;
      real(line, size);
      inside = false;
      PageSaves& saves = page_saves();
      const std::string_view text(line, size);
      if (text.find(" in process ---") != std::string_view::npos) ++screens_entered();
      const auto names = [&text](const std::string& file) {
        return !file.empty() && text.find(file) != std::string_view::npos;
      };
      if (saves.scratch.empty() || !(names(saves.scratch) || names(saves.terminals))) return;
      saves.screens.emplace_back(cvbr_context.uri);
      const int n = static_cast<int>(saves.screens.size());
      if (n == saves.refused) zuk::terminal::fileop_fail_once_after(0);
      if (n == saves.cut) zuk::terminal::fileop_cut_after(0);
    };
    if (tracelog().stream == hook) return;
    real = tracelog().stream;
    tracelog().stream = hook;
  }

  // What the gateway received: its log, frames and posts in order.
  std::string gateway_log() const { return gateway_->log(); }

  std::unique_ptr<GatewayProcess> gateway_;
  // The model the terminal runs as (the end-to-end fixture starts as 8550).
  int model_ = 8550;
};

// The shop with the simulator's chip cards: a card is inserted into and
// taken out of the reader as its dialog does it.
class ChipTest : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    // The simulator's chip cards, read from its "common" as its start-up
    // reads them.
    ASSERT_EQ(init_icc_reader(), 0);
  }
  void TearDown() override {
    icc_remove();
    ShopTest::TearDown();
  }

  // Switched off and on as `model`, with the simulator's chip cards again.
  void power_cycle_as(int model) {
    power_cycle_terminal(model);
    ASSERT_EQ(init_icc_reader(), 0);
  }

  static std::string chip_at(const char* screen) { return std::string(kChipUri) + "#" + screen; }
  static void remove_card() { icc_remove(); }
  // The PIN `digits` typed on the secure keypad on the screen `at`, then
  // its ENTER.
  static std::vector<e2e::Step> pin_typed(const std::string& at, const std::string& digits) {
    std::vector<e2e::Step> steps;
    for (const char d : digits) steps.push_back({at, nullptr, e2e::key(d)});
    steps.push_back({at, nullptr, HMI_KEY_ENTER});
    return steps;
  }
  static std::function<void()> insert(const char* card) {
    return [card] { icc_insert(card); };
  }
  static constexpr const char* kChipUri = "Shop:///vas/shop/chip.tml";
};

}  // namespace shop
