// A simulated terminal (model 8550) with the browser powered on from a blank
// simulated disk: the system variables the engine reads are declared on a
// first power-on, and the browser is powered on again over them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_internal.h"
#include "browser/cvbr/engine/cvbr_main.h"
#include "browser/cvbr/engine/cvbr_outcome.h"
#include "browser/cvbr/engine/cvbr_seams.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/http/http_post.h"
#include "browser/http/http_cache.h"
#include "browser/rnm/rnm.h"
#include "tests/browser/cvbr/engine/engine_vars.h"
#include "tests/browser/rnm/scr_image_builder.h"
#include "tml_cases.h"
#include "tools/scrlgen/scrl_bitmaps.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "tests/platforms/terminal/hmi_fixture.h"
#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog_state.h"
#include "varlib/varlib.h"

// Screens described by address: each opens as a real empty screen of the
// renderer (served to it as a compiled image), then takes the test's
// description on top (type, links, variants).
struct ScreenBook {
  struct Page {
    std::string uri;
    std::function<void(rnm_cx*)> fill;  // null: the screen cannot be opened
  };
  std::vector<Page> pages;
  std::vector<std::string> opened;  // every address opened, in order
  // Addresses whose screens show something (a rule), so that more than
  // keys counts on them.
  std::vector<std::string> with_body;
  // Addresses whose screens are print screens (of a rule).
  std::vector<std::string> printed;
  // Called with each address before it opens.
  std::function<void(const std::string&)> on_open;

  static constexpr char kBlankUri[] = "http://host/blank.tml#s";
  static constexpr char kShownUri[] = "http://host/shown.tml#s";
  static constexpr char kPrintUri[] = "http://host/print.tml#s";

  void install() {
    current() = this;
    (void)http_set_fetch_hooks({nullptr, serve});
    (void)cvbr_set_screen_opener(open);
  }

  // An empty screen with no links, no time-out and no variants.
  static const std::vector<uint8_t>& blank_image() {
    static const std::vector<uint8_t> image = [] {
      ScrImage img(EMPTY_SCREEN);
      img.section(SCR_HDR_SCREEN_PROPS).str("").vr_text("").vr_text("").vr_int(0).vr_int(0);
      img.nextsc().nextsc().str("").u8(0).u8(0);
      return img.done();
    }();
    return image;
  }

  // The same with a body that holds a rule.
  static const std::vector<uint8_t>& shown_image() {
    static const std::vector<uint8_t> image = [] {
      ScrImage img(DISPLAY_SCREEN);
      img.section(SCR_HDR_SCREEN_PROPS).str("").vr_text("").vr_text("").vr_int(0).vr_int(0);
      img.nextsc().nextsc().str("").u8(0).u8(0);
      img.section(SCR_HDR_BODY);
      img.u8(SCR_TAG_BLOCK);
      const std::size_t end = img.reserve16();
      img.u8(15).bytes(16).u16(0xFFFF).u16(0xFFFF).str("").u8(0);
      img.u8(SCR_TAG_HR).u16(0x4064).u16(2);
      img.patch16_here(end);
      return img.done();
    }();
    return image;
  }

  // A print screen of a short rule.
  static const std::vector<uint8_t>& print_image() {
    static const std::vector<uint8_t> image = [] {
      ScrImage img(PRINT_SCREEN);
      img.screen_props();
      img.section(SCR_HDR_BODY);
      const std::size_t end = img.block_head();
      img.u8(SCR_TAG_HR).u16(0xFFFF).u16(4);
      img.patch16_here(end);
      return img.done();
    }();
    return image;
  }

  static ScreenBook*& current() {
    static ScreenBook* book = nullptr;
    return book;
  }

  static int serve(const char* uri, uint8_t** data) {
    const std::vector<uint8_t>* found = std::strcmp(uri, kShownUri) == 0   ? &shown_image()
                                        : std::strcmp(uri, kPrintUri) == 0 ? &print_image()
                                        : std::strcmp(uri, kBlankUri) == 0 ? &blank_image()
                                                                           : nullptr;
    if (found == nullptr) return -32402;
    const std::vector<uint8_t>& image = *found;
    *data = static_cast<uint8_t*>(std::malloc(image.size() + 1));
    std::memcpy(*data, image.data(), image.size());
    return static_cast<int>(image.size());
  }

  static rnm_cx* open(const char* uri) {
    ScreenBook* book = current();
    book->opened.emplace_back(uri);
    if (book->on_open) book->on_open(uri);
    for (const Page& p : book->pages) {
      if (p.uri != uri || !p.fill) continue;
      const auto listed = [&](const std::vector<std::string>& list) {
        return std::find(list.begin(), list.end(), p.uri) != list.end();
      };
      rnm_cx* rnm = RnmInit(listed(book->printed) ? kPrintUri : listed(book->with_body) ? kShownUri : kBlankUri);
      if (rnm == nullptr) return nullptr;
      rnm->uri = uri;
      rnm->orig_type = listed(book->printed) ? PRINT_SCREEN : DISPLAY_SCREEN;
      // No links but the test's.
      VarlibValrefFree(&rnm->menu);
      VarlibValrefFree(&rnm->cancel);
      rnm->menu = valref{};
      rnm->cancel = valref{};
      clean_next_sc(&rnm->nextsc);
      clean_next_sc(&rnm->errorsc);
      p.fill(rnm);
      rnm_glob->scrtype = rnm->type;
      // What the loader counts in a screen it reads.
      for (const tml_variant& v : rnm->nextsc.variants)
        if (v.key != VARIANT_NO_KEY) ++rnm_glob->num_of_key_variants;
      return rnm;
    }
    rnm_error_handler(-32915);
    return nullptr;
  }
};

class EngineTest : public HmiWrapperTest {
 protected:
  void SetUp() override {
    HmiWrapperTest::SetUp();
    etl.model = 8550;
    ASSERT_EQ(init_hmi(), 0);
    install_embedded_files();
    install_scroll_bitmaps();
  }

  // The scroll arrows' bitmaps, which a screen with a body draws.
  void install_scroll_bitmaps() const {
    std::filesystem::create_directories(host("images"));
    for (const auto& bitmap : zuk::scrlgen::kArrowBitmaps) {
      const auto bytes = zuk::scrlgen::arrow_bitmap_file(bitmap);
      write_host(host("images/" + std::string(bitmap.name)), std::string(bytes.begin(), bytes.end()));
    }
  }

  // The terminal's embedded pages, which power-on installs into the cache.
  void install_embedded_files() const {
    std::filesystem::create_directories(host("emb"));
    for (const tml_case_doc& c : tml_case_docs)
      write_host(host("emb/" + std::string(c.name) + ".tml"), std::string(c.bytes, c.bytes + c.size));
    write_host(host("emb/embedded.css"), "screen { color: black }\n");
  }

  void TearDown() override {
    CvbrTerminate();
    (void)cvbr_set_screen_opener(nullptr);
    (void)http_set_fetch_hooks({});
    ScreenBook::current() = nullptr;
    cvbr_set_seams(nullptr);
    HmiWrapperTest::TearDown();
  }

  // Powered on with the variables declared and the keypad of kmap15.
  void power_on() {
    ASSERT_EQ(CvbrPowerOn(), 0);
    ASSERT_EQ(declare_engine_vars(), 0);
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
  static bool posted_with(const std::string& part) { return any_with(posts(), part); }

  // Plain trace lines from now on (the trace file's sink is replaced).
  static void capture_trace() {
    trace_lines().clear();
    tracelog().file = [](const char* line, bool) {
      trace_lines().emplace_back(line);
      return 0;
    };
  }
  static std::vector<std::string>& trace_lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static bool traced(const std::string& part) { return any_with(trace_lines(), part); }

  static bool any_with(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  std::vector<int> keys_;
  std::size_t next_key_ = 0;
};

// Whether a step ended in `outcome` (rather than in another or a failure).
inline ::testing::AssertionResult ended_in(const cvbr::Step& step, cvbr::Outcome outcome) {
  if (!step) return ::testing::AssertionFailure() << "failed with " << step.error();
  if (*step != outcome)
    return ::testing::AssertionFailure() << "ended in outcome " << static_cast<int>(*step);
  return ::testing::AssertionSuccess();
}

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
