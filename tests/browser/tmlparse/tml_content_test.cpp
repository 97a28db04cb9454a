// Display content: text and white space, lists, anchors, images, inputs,
// bad data, tables and log views, read back through the image readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/tmlparse/css_palette.h"
#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_header.h"
#include "browser/tmlparse/scr_props.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/hmi_state.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "browser/tmlparse/scr_style.h"
#include "tests/browser/tmlparse/scr_body_walk.h"
#include "tests/browser/tmlparse/tml_compile_fixture.h"
#include "utils/logger/logger.h"
#include "utils/logger/ulog.h"

namespace {

using Texts = std::vector<std::string>;

class TmlContentTest : public TmlCompileTest {
 protected:
  // Terminal capabilities and display colours are globals that influence compiling, so they are
  // put back before the next test.
  void TearDown() override {
    terminal_info_reset();
    g_HmiDispColors = 0;
    TmlCompileTest::TearDown();
  }

  // The body of screen "s" walked record by record.
  static ScrBodyWalk body() {
    // The walk is checked for a fault here, so each test that calls `body` also proves that the
    // image can be followed from record to record.
    ScrBodyWalk w = ScrBodyWalk::screen(screens["s"]);
    EXPECT_EQ("", w.fault);
    return w;
  }
};

struct ContentCase {
  const char* page;
  int expected;
};

class TmlContentPages : public TmlContentTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(TmlContentPages, CompilesToItsResult) {
  EXPECT_EQ(GetParam().expected, compile(GetParam().page)) << GetParam().page;
}

// Only c_table_shift and c_big_text are expected to compile. The rest pin the exact code, so a
// page refused for a different reason than the one it was made for fails too.
INSTANTIATE_TEST_SUITE_P(
    Content, TmlContentPages,
    ::testing::Values(ContentCase{"c_entity", -32315}, ContentCase{"c_opaque", -32315},
                      ContentCase{"c_unknown", -32314}, ContentCase{"c_hr_content", -32307},
                      ContentCase{"c_list_child", -32305}, ContentCase{"c_anchor_nested", -32314},
                      ContentCase{"c_anchor_no_href", -32310}, ContentCase{"c_img_alt_opaque", -32308},
                      ContentCase{"c_img_int_var", -32308}, ContentCase{"c_img_content", -32307},
                      ContentCase{"c_input_outside", -32314}, ContentCase{"c_textarea_type", -32300},
                      ContentCase{"c_input_two_types", -32300}, ContentCase{"c_textarea_no_rows", -32310},
                      ContentCase{"c_password_value", -32309}, ContentCase{"c_list_int", -32308},
                      ContentCase{"c_size_zero", -32308}, ContentCase{"c_input_no_name", -32310},
                      ContentCase{"c_form_print", -32314}, ContentCase{"c_table_overlap", -32316},
                      ContentCase{"c_table_shift", 1}, ContentCase{"c_thead_late", -32314},
                      ContentCase{"c_tfoot_late", -32314}, ContentCase{"c_log_type", -32308},
                      ContentCase{"c_log_no_layout", -32310}, ContentCase{"c_big_text", 1},
                      ContentCase{"c_bad_format", -32320}));

// Runs of white space shrink to one space in c_ws but are kept in c_pre, and a line break is a
// text record of its own holding "\n".
TEST_F(TmlContentTest, WhiteSpaceAndCharacters) {
  const struct {
    const char* page;
    Texts texts;
  } cases[] = {
      {"c_ws", {"a b"}},
      {"c_pre", {"  a   b      c"}},
      {"c_chars", {"a   b\x1F"}},
      {"c_br", {"a", "\n", "b"}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(1, compile(c.page)) << c.page;
    EXPECT_EQ(c.texts, body().texts()) << c.page;
  }
}

TEST_F(TmlContentTest, DisplayIsOneBlockHoldingItsBlocks) {
  ASSERT_EQ(1, compile("c_br"));
  const ScrBodyWalk w = body();
  const std::vector<uint8_t> tags = {SCR_TAG_BLOCK, SCR_TAG_BLOCK, SCR_TAG_TEXT, SCR_TAG_TEXT, SCR_TAG_TEXT,
                                     SCR_TAG_HR};
  EXPECT_EQ(tags, w.tags());
  // The depths show the nesting: the display's block is at 0, the texts lie inside an inner block
  // at 2, and the rule is back at 1, directly in the outer block.
  EXPECT_EQ(0, w.items[0].depth);
  EXPECT_EQ(2, w.items[2].depth);
  EXPECT_EQ(1, w.items[5].depth);
}

TEST_F(TmlContentTest, ContentThatRunsIntoTheLastByte) {
  std::vector<uint8_t> bytes = doc("c_br");
  // Cut right after the `br` tag: the sequence meets the last byte, not an END.
  const std::vector<uint8_t> text_a = {0x03, 'a', 0x00};
  const auto at = std::search(bytes.begin(), bytes.end(), text_a.begin(), text_a.end());
  ASSERT_NE(bytes.end(), at);
  // Keeps everything up to the text's three bytes and one more, which is the `br` tag.
  bytes.resize(static_cast<std::size_t>(at - bytes.begin()) + text_a.size() + 1);
  EXPECT_EQ(-32305, compile(bytes));
}

TEST_F(TmlContentTest, ListsNumberAndMarkTheirItems) {
  ASSERT_EQ(1, compile("c_ol"));
  // The marker is a text record ahead of its item's text. Numbers count up within the ordered
  // list, while the unordered item gets "* ".
  EXPECT_EQ((Texts{"1. ", "a", "2. ", "b", "3. ", "c", "* ", "d", "t", "d"}), body().texts());
}

TEST_F(TmlContentTest, AnchorsHoldTheirInlineContent) {
  ASSERT_EQ(1, compile("c_anchor"));
  const ScrBodyWalk w = body();
  ASSERT_EQ(5u, w.items.size());
  EXPECT_EQ(SCR_TAG_ANCHOR, w.items[2].tag);
  EXPECT_EQ("#t", w.items[2].text);
  EXPECT_EQ((Texts{"go ", "there"}), w.texts());
  // Two blocks and the anchor enclose the text, which puts it at depth 3.
  EXPECT_EQ(3, w.items[4].depth);
}

TEST_F(TmlContentTest, ConstantImagesJoinTheLinks) {
  ASSERT_EQ(1, compile("c_img"));
  const auto list = link_list();
  const std::pair<std::string, uint8_t> logo{"http://host/dir/logo.bmp", 0};
  const std::pair<std::string, uint8_t> alt{"http://host/dir/b.bmp", 0};
  EXPECT_NE(list.end(), std::find(list.begin(), list.end(), logo));
  EXPECT_NE(list.end(), std::find(list.begin(), list.end(), alt));
  const ScrBodyWalk w = body();
  ASSERT_EQ(4u, w.items.size());
  // The image record keeps the address as the page wrote it; only the entry in the link list is
  // resolved against the page's directory.
  EXPECT_EQ("logo.bmp", w.items[2].text);
  EXPECT_EQ("pic", w.items[3].text);
}

// The input records of screen "s", in order.
std::vector<scr_input_view> inputs_of(const std::vector<uint8_t>& image) {
  std::vector<scr_input_view> out;
  const auto header = scr_read_header(image);
  // Looks at every byte instead of walking the records, so a data byte may happen to equal the
  // input tag. A candidate counts only if it can be read, ends after its start and within the
  // image, and has a name.
  for (std::size_t i = header->body; i < image.size(); ++i) {
    if (image[i] != SCR_TAG_INPUT) continue;
    ScrCursor c(image, i);
    if (auto v = scr_read_input(c); v && v->end > i && v->end <= image.size() && !v->name.empty()) {
      out.push_back(*v);
      // Continues right behind the accepted record: the loop adds one, hence the minus one.
      i = c.pos() - 1;
    }
  }
  return out;
}

TEST_F(TmlContentTest, FormInputsButtonsAndBadData) {
  ASSERT_EQ(1, compile("c_form"));
  const ScrBodyWalk w = body();
  const std::vector<uint8_t> tags = {SCR_TAG_BLOCK, SCR_TAG_INPUT, SCR_TAG_INPUT,  SCR_TAG_BADDATA,
                                     SCR_TAG_BLOCK, SCR_TAG_TEXT,  SCR_TAG_BUTTON, SCR_TAG_BUTTON};
  EXPECT_EQ(tags, w.tags());
  // A signature never narrower or lower than 5; a bad-data time-out of 2 when not given.
  const auto inputs = inputs_of(screens["s"]);
  ASSERT_EQ(2u, inputs.size());
  EXPECT_EQ(INP_SIGNATURE, inputs[0].type);
  EXPECT_EQ(5, inputs[0].look.format.width);
  EXPECT_EQ(5, inputs[0].look.format.height);
  EXPECT_EQ(INP_NUMBER, inputs[1].type);
  // The number field's initial value is stored as an integer reference, not as text.
  EXPECT_EQ(VALREF_INT, inputs[1].values[0].type);
  EXPECT_EQ(7, inputs[1].values[0].integer);
  EXPECT_EQ("2", w.items[3].text);
  EXPECT_EQ("Pay", w.items[6].text);
  EXPECT_EQ("Reset", w.items[7].text);
}

TEST_F(TmlContentTest, FormScreenBadDataTimesOutAfterTwoByDefault) {
  ASSERT_EQ(1, compile("c_baddata_default"));
  const auto& image = screens["s"];
  const auto header = scr_read_header(image);
  ASSERT_TRUE(header);
  // The bad-data record is read from a fixed place, 6 bytes into the properties of this screen
  // kind. If fields are added ahead of it, this offset has to follow.
  ScrCursor c(image, header->kind_props + 6);
  auto bad = scr_read_baddata(c);
  ASSERT_TRUE(bad);
  EXPECT_EQ(VALREF_INT, bad->timeout.type);
  EXPECT_EQ(2, bad->timeout.integer);
}

TEST_F(TmlContentTest, TablesSpanRowsAndDefaultTheirRules) {
  ASSERT_EQ(1, compile("c_table_shift"));
  ScrBodyWalk w = body();
  ASSERT_EQ("", w.fault);
  std::vector<std::string> cells;
  for (const auto& i : w.items) {
    // The walker reports table cells under tag 0xF1, and their text gives the spans followed by
    // horizontal/vertical alignment.
    if (i.tag == 0xF1) cells.push_back(i.text);
  }
  EXPECT_EQ((Texts{"2x1 0/3", "1x1 0/3", "1x2 0/3"}), cells);
  ASSERT_EQ(1, compile("c_table_rules"));
  w = body();
  std::vector<std::string> tables;
  for (const auto& i : w.items) {
    if (i.tag == SCR_TAG_TABLE) tables.push_back(i.text);
  }
  EXPECT_EQ((Texts{"rules=0 columns=1", "rules=1 columns=0"}), tables);
  // Compiled again because c_table_rules has replaced the screen "s".
  ASSERT_EQ(1, compile("c_table_shift"));
  // Binding the loop to the member `items` keeps the temporary walk alive until the loop ends.
  for (const auto& i : body().items) {
    if (i.tag == SCR_TAG_TABLE) {
      EXPECT_EQ("rules=3 columns=0", i.text);
    }
  }
}

// A cell's own alignment first; then its column's before its row's
// horizontally, its row's before its column's vertically (right 1, centre
// 2; bottom 1, middle 2, top 0).
TEST_F(TmlContentTest, TableCellsTakeTheirColumnsAndRowsAlignments) {
  ASSERT_EQ(1, compile("c_table_align"));
  ScrBodyWalk w = body();
  ASSERT_EQ("", w.fault);
  std::vector<std::string> cells;
  for (const auto& i : w.items) {
    if (i.tag == 0xF1) cells.push_back(i.text);
  }
  // In this notation 2/1 is centre and bottom, and 1/0 is right and top.
  EXPECT_EQ((Texts{"1x1 1/1", "1x1 2/1", "1x1 0/2", "1x1 1/0", "1x1 0/3"}), cells);
}

TEST_F(TmlContentTest, LogViewRecord) {
  ASSERT_EQ(1, compile("c_log"));
  const auto& image = screens["s"];
  // Skips the enclosing block and two more bytes to land on the log view's record. Anything
  // written ahead of the record would move it.
  ScrCursor c(image, scr_read_header(image)->body + write_block_size + 2);
  auto v = scr_read_logview(c);
  ASSERT_TRUE(v);
  EXPECT_EQ(1, v->order);
  EXPECT_EQ("journal", v->name);
  EXPECT_EQ("row", v->layout);
}

// These declarations need a running logger, so the counter and `log_init` come first. A layout
// without its log, a variable foreign to the log and an oversized layout each have their own code,
// and the page with a matching variable then compiles.
TEST_F(TmlContentTest, LogLayoutsAreCheckedAgainstTheLog) {
  ASSERT_EQ(0, declare_int(system_scope, "cvbr.ulog_cntr", 0, 24, 512));
  ASSERT_EQ(0, log_init());
  EXPECT_EQ(-32307, compile("logdcl_layout_only"));
  EXPECT_EQ(-32313, compile("logdcl_getvar_foreign"));
  EXPECT_EQ(-32306, compile("logdcl_layout_big"));
  EXPECT_EQ(1, compile("logdcl_getvar"));
  log_close();
}

}  // namespace

namespace {

// The background of the "Pay" submit button of "c_form".
uint8_t pay_button_background(const std::vector<uint8_t>& image) {
  for (std::size_t i = 0; i + 1 < image.size(); ++i) {
    // The tag byte alone could be found inside other data, so the submit type must follow it. The
    // caption is compared as well, which also leaves out other submit buttons.
    if (image[i] != SCR_TAG_BUTTON || image[i + 1] != INP_SUBMIT) continue;
    ScrCursor c(image, i);
    if (auto v = scr_read_button(c); v && v->caption == "Pay") return v->look.format.background;
  }
  ADD_FAILURE() << "no button";
  return 0;
}

TEST_F(TmlContentTest, ButtonsStartGreyOnHighQualityScreens) {
  // A colour screen, so that the colours are written as they are.
  etl.model = 8550;
  ASSERT_EQ(0, init_hmi());
  ASSERT_EQ(0, HmiDisplayOpen(0));
  ASSERT_EQ(0, HmiGraphicInitAll(0));
  const bool keep = HmiGraphicGetColorDepth() > 1;
  ASSERT_TRUE(keep);
  ASSERT_EQ(1, compile("c_form"));
  // The background before any capabilities are set serves as the reference for the cases that must
  // not turn grey.
  const uint8_t plain = pay_button_background(screens["s"]);
  // If the two colours were equal, the cases below could not tell a grey button from a plain one.
  ASSERT_NE(plain, scr_color(204, keep));
  // Both flags together give colour 204 directly. The colour flag alone gives the palette entry
  // for 0xCCCCCC, where 0xCC is 204 again. The true-colour flag without the colour flag changes
  // nothing.
  const struct {
    uint32_t caps;
    uint8_t background;
  } cases[] = {
      {0, plain},
      {HW_COLOR_SCR | HW_TRUE_COLOR_SCR, scr_color(204, keep)},
      {HW_COLOR_SCR, scr_color(css_rgb2palette(0xCCCCCC), keep)},
      {HW_TRUE_COLOR_SCR, plain},
  };
  for (const auto& c : cases) {
    terminal_info.capabilities = c.caps;
    // The background is fixed in the image at compile time, so the page must be compiled again
    // after each change of the capabilities.
    ASSERT_EQ(1, compile("c_form"));
    EXPECT_EQ(c.background, pay_button_background(screens["s"])) << c.caps;
  }
  // Undoes the display set-up made here; the fixture's `TearDown` covers only the capabilities and
  // the display colours.
  HmiDisplayClose();
  zuk::sim::hmi_state().reset();
  etl.reset_display();
}

}  // namespace
