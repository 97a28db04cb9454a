// Log views over a real log: the log cut into pages of records, pages that
// build their records only while shown, and views that leave the log
// unlocked between uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CLog.h"
#include "browser/rnm/CLogPage.h"
#include "browser/rnm/CLogRec.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "tests/browser/rnm/layout_fixture.h"
#include "tests/utils/logger/logger_fixture.h"
#include "utils/logger/log_iter.h"
#include "utils/logger/ulog_state.h"

using namespace zuk::rnm;

namespace {

using Bytes = std::vector<uint8_t>;

// <layout name="row"><p> and `rules` empty <hr/> </p></layout>: every record
// renders to the same bytes, their size set by the number of rules.
Bytes layout_of_rules(int rules) {
  Bytes out = {0xC0 | element_layout, attr_name, 0x03, 'r', 'o', 'w', 0x00, 0x01, 0x40 | element_p};
  out.insert(out.end(), static_cast<std::size_t>(rules), element_hr);
  out.insert(out.end(), {0x01, 0x01});
  return out;
}

class LogViewTest : public LoggerTest {
 protected:
  void SetUp() override {
    LoggerTest::SetUp();
    rnm_glob->reset();
    rnm_glob->scr_width = 240;
    rnm_glob->scr_height = 240;
    rnm_glob->scrtype = DISPLAY_SCREEN;
    rnm_glob->scope = scope;
    declare("L");
    const Bytes layout = layout_of_rules(kRules);
    ASSERT_EQ(0, ulog_add_layout("L", "row", layout.data(), static_cast<int>(layout.size()), scope));
  }
  void TearDown() override {
    rnm_glob->reset();
    LoggerTest::TearDown();
  }

  static constexpr int kRules = 100;

  void write_records(int n) {
    for (int i = 0; i < n; ++i) ASSERT_EQ(0, ulog_write("L", scope));
  }
  // The size of one record's rendering (the log holds one at least).
  int record_size() {
    EXPECT_EQ(0, init_log_parsing(scope, "L", "row", 1, 0, 0));
    uint8_t* out = nullptr;
    int size = 0;
    EXPECT_LE(0, log_parse(&out, &size));
    log_parsing_finalize();
    return size;
  }

  // A run of log-view records read by the renderer's loader.
  CLoader& read(const BodyRecords& body) {
    body_ = body.bytes();
    rnm_glob->loader = CLoader::ctor2();
    EXPECT_EQ(0, rnm_glob->loader->add_buffer(body_.data(), body_.size()));
    return *rnm_glob->loader;
  }
  static BodyRecords& log_record(BodyRecords& body, int reverse, const char* name, const char* layout) {
    return body.u8(SCR_TAG_LOG).u8(static_cast<uint8_t>(reverse)).str(name).str(layout);
  }
  std::unique_ptr<CLog> view_of(int reverse = 0, const char* layout = "row") {
    BodyRecords body;
    log_record(body, reverse, "L", layout);
    CLoader& loader = read(body);
    EXPECT_EQ(LDR_LOG, loader.get_next_obj_type());
    return CLog::ctor(nullptr, 7);
  }
  static CLogPage& page(const CLog& view, std::size_t i) { return static_cast<CLogPage&>(*view.items.at(i)); }
  static bool reading() { return log_ctx->iterator != nullptr; }

 private:
  Bytes body_;
};

TEST_F(LogViewTest, EmptyLogGivesAViewWithoutPages) {
  auto view = view_of();
  ASSERT_NE(nullptr, view) << rnm_glob->err.rnm_errno;
  EXPECT_TRUE(view->items.empty());
  EXPECT_FALSE(reading());
  // The page the view discards: empty, and the last.
  ASSERT_EQ(0, view->open_reading());
  auto alone = CLogPage::ctor(view.get(), view->posr.get(), 7);
  log_parsing_finalize();
  ASSERT_NE(nullptr, alone);
  EXPECT_EQ(1, alone->is_empty());
  EXPECT_EQ(1, alone->is_last());
}

TEST_F(LogViewTest, PagesEndPastTheirByteLimit) {
  write_records(1);
  const int size = record_size();
  ASSERT_GT(size, 0);
  ASSERT_LE(size, kLogPageBytes);
  const int per_page = kLogPageBytes / size + 1;
  write_records(2 * per_page);
  auto view = view_of();
  ASSERT_NE(nullptr, view) << rnm_glob->err.rnm_errno;
  ASSERT_EQ(3u, view->items.size());
  const std::vector<int32_t> counts{page(*view, 0).records, page(*view, 1).records, page(*view, 2).records};
  EXPECT_EQ((std::vector<int32_t>{per_page, per_page, 1}), counts);
  EXPECT_EQ((std::vector<int>{0, 0, 1}),
            (std::vector<int>{page(*view, 0).is_last(), page(*view, 1).is_last(), page(*view, 2).is_last()}));
  // Forward, each page starts further into the file.
  EXPECT_LT(page(*view, 0).marker.pos, page(*view, 1).marker.pos);
  EXPECT_FALSE(reading());
  EXPECT_EQ(1, view->display_scr);
}

TEST_F(LogViewTest, ReverseStartsWithTheNewest) {
  write_records(1);
  write_records(kLogPageBytes / record_size() + 1);
  auto view = view_of(1);
  ASSERT_NE(nullptr, view);
  ASSERT_EQ(2u, view->items.size());
  EXPECT_GT(page(*view, 0).marker.pos, page(*view, 1).marker.pos);
}

TEST_F(LogViewTest, ARecordAboveTheLimitFillsAPageAlone) {
  const Bytes big = layout_of_rules(kRules * 5);
  ASSERT_EQ(0, ulog_add_layout("L", "big", big.data(), static_cast<int>(big.size()), scope));
  write_records(2);
  auto view = view_of(0, "big");
  ASSERT_NE(nullptr, view);
  ASSERT_EQ(2u, view->items.size());
  EXPECT_EQ(1, page(*view, 0).records);
  EXPECT_EQ(1, page(*view, 1).records);
}

TEST_F(LogViewTest, ReaderRefusalsFailTheView) {
  struct Case {
    const char* label;
    const char* layout;
  };
  // An empty layout name is asked as none.
  for (const Case& c : {Case{"unknown layout", "nope"}, Case{"empty layout name", ""}}) {
    rnm_glob->err.rnm_errno = 0;
    EXPECT_EQ(nullptr, view_of(0, c.layout)) << c.label;
    EXPECT_EQ(RNM_ERR_LOG, rnm_glob->err.rnm_errno) << c.label;
    EXPECT_FALSE(reading()) << c.label;
  }
}

TEST_F(LogViewTest, PrintScreenReadsWithDisplayOff) {
  write_records(1);
  rnm_glob->scrtype = PRINT_SCREEN;
  auto view = view_of();
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(0, view->display_scr);
  EXPECT_EQ(1u, view->items.size());
}

TEST_F(LogViewTest, PagesLeavingTheWindowDropTheirRecords) {
  write_records(1);
  const int per_page = kLogPageBytes / record_size() + 1;
  write_records(per_page);
  auto view = view_of();
  ASSERT_NE(nullptr, view);
  rnm_glob->loader.reset();
  const int bottom = view->position(0, 0, 200);
  ASSERT_GT(bottom, 0);
  CLogPage& first = page(*view, 0);
  CLogPage& second = page(*view, 1);
  EXPECT_EQ(0, first.active);
  EXPECT_TRUE(first.items.empty());
  EXPECT_EQ(first.y + first.height, second.y);
  EXPECT_FALSE(reading());

  auto win = CDrawWin::ctor(0, 0, 200, static_cast<int16_t>(first.height), 1);
  focus_param nav{};
  nav.type = FOCUS_BY_DIR;
  rnm_focus_element* got = nullptr;
  // The window over the first page only.
  ASSERT_EQ(0, view->set_focus(nav, *win, &got));
  EXPECT_EQ(1, first.active);
  EXPECT_EQ(static_cast<std::size_t>(per_page), first.items.size());
  EXPECT_EQ(0, second.active);
  const int16_t first_record_y = first.items.front()->y;
  // Scrolled to the second page: the first drops its records.
  win->par_y_offset = second.y;
  ASSERT_EQ(0, view->set_focus(nav, *win, &got));
  EXPECT_EQ(0, first.active);
  EXPECT_TRUE(first.items.empty());
  EXPECT_EQ(1, second.active);
  EXPECT_EQ(1u, second.items.size());
  // And back: rebuilt where the page was laid out.
  win->par_y_offset = 0;
  ASSERT_EQ(0, view->set_focus(nav, *win, &got));
  ASSERT_EQ(static_cast<std::size_t>(per_page), first.items.size());
  EXPECT_EQ(first_record_y, first.items.front()->y);
  EXPECT_FALSE(reading());
}

// A long log stacks its pages beyond a 16-bit position (a record of the
// "row" layout is 100 px high); the window pages down through it, as a
// screen does, to the last record. Of the 3,000 records written the log
// keeps the newest that its file holds.
TEST_F(LogViewTest, LongLogPagesDownToItsLastRecord) {
  write_records(3000);
  auto view = view_of();
  ASSERT_NE(nullptr, view) << rnm_glob->err.rnm_errno;
  rnm_glob->loader.reset();
  const int bottom = view->position(0, 0, 200);
  ASSERT_GT(bottom, 0x7FFF);
  const CLogPage& last = page(*view, view->items.size() - 1);
  EXPECT_EQ(bottom, last.y + last.height);

  auto win = CDrawWin::ctor(0, 0, 200, 240, 1);
  rnm_focus_element* got = nullptr;
  int pages = 0;
  while (win->eodns() == 0 && pages < 2000) {
    focus_param nav{};
    win->navigate(WIN_PG_DOWN, nav, 0);
    // Content ends at the window's foot, as on a screen.
    win->next_scrl_pos = std::min(win->next_scrl_pos, bottom - win->height);
    ASSERT_EQ(0, view->set_focus(nav, *win, &got)) << pages;
    win->post_navigate(bottom, nav);
    ++pages;
  }
  EXPECT_EQ(1, win->eodns());
  EXPECT_GT(pages, bottom / win->height);
  EXPECT_EQ(bottom - win->height, win->par_y_offset);
  // The window where it ended holds the last page's records.
  focus_param here{};
  ASSERT_EQ(0, view->set_focus(here, *win, &got));
  EXPECT_EQ(1, last.active);
  ASSERT_EQ(static_cast<std::size_t>(last.records), last.items.size());
  const CDrawable& newest = *last.items.back();
  EXPECT_EQ(bottom, last.y + newest.y + newest.height);
  EXPECT_FALSE(reading());
}

TEST_F(LogViewTest, TwoViewsOnOneScreen) {
  write_records(3);
  BodyRecords body;
  body.block();
  log_record(body, 0, "L", "row");
  log_record(body, 1, "L", "row");
  body.end();
  CLoader& loader = read(body);
  ASSERT_EQ(LDR_BLOCK, loader.get_next_obj_type());
  auto block = CBlock::ctor(nullptr, LDR_UNKNOWN, alignAuto, 7);
  ASSERT_NE(nullptr, block) << rnm_glob->err.rnm_errno;
  ASSERT_EQ(2u, block->items.size());
  rnm_glob->loader.reset();
  ASSERT_LT(0, block->position(0, 0, 200));
  for (const auto& item : block->items) {
    const auto& view = static_cast<const CLog&>(*item);
    ASSERT_EQ(1u, view.items.size());
    EXPECT_EQ(3, page(view, 0).records);
    EXPECT_GT(view.height, 0);
  }
  EXPECT_FALSE(reading());
}

}  // namespace
