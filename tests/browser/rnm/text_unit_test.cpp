// Text units and formatted text with the generated fonts: cutting text into
// units, splitting words wider than a line, closing lines, drawing, and the
// widths reported for layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CFormattedText.h"
#include "browser/rnm/CTargetCanvas.h"
#include "browser/rnm/CTxtUnit.h"
#include "browser/rnm/rnm_errors.h"
#include "tests/browser/rnm/layout_fixture.h"

using namespace zuk::rnm;

namespace {

class TextUnitTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    format.width = format.height = 0xFFFF;
    ASSERT_EQ(0, format.set_gc());
    block = CBlock::ctor2(0xFFFF, 0xFFFF, COLOR_TRANSP, nullptr, 0);
    ASSERT_NE(nullptr, block);
  }
  // A formatted text of `s` in the block.
  CFormattedText& add(std::string_view s) {
    auto text = CFormattedText::ctor2(block->posr.get(), 0, format);
    EXPECT_NE(nullptr, text);
    EXPECT_EQ(0, text->add_text(s));
    CFormattedText& ref = *text;
    EXPECT_EQ(0, block->add_element(std::move(text)));
    return ref;
  }
  static std::vector<std::string> texts(const CFormattedText& t) {
    std::vector<std::string> out;
    for (const auto& u : t.units) {
      const auto& unit = static_cast<const CTxtUnit&>(*u);
      out.push_back(unit.txt.substr(0, unit.size) + (unit.br != 0 ? "|" : ""));
    }
    return out;
  }
  CTxtFormat format;
  std::unique_ptr<CBlock> block;
};

TEST_F(TextUnitTest, CuttingIntoUnits) {
  struct Case {
    const char* text;
    std::vector<std::string> units;  // "|": a line break after it
  };
  const Case cases[] = {
      {"a b", {"a ", "b"}},
      {"  word", {"  ", "word"}},
      {"a\n  b", {"a|", "  ", "b"}},
      {"x y\n", {"x ", "y|"}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    auto text = CFormattedText::ctor2(block->posr.get(), 0, format);
    ASSERT_EQ(0, text->add_text(c.text));
    EXPECT_EQ(c.units, texts(*text)) << c.text;
  }
  auto nl = CFormattedText::ctor2(block->posr.get(), 0, format);
  ASSERT_EQ(0, nl->add_text("\n"));
  ASSERT_EQ(1u, nl->units.size());
  const auto& empty = static_cast<const CTxtUnit&>(*nl->units[0]);
  EXPECT_EQ(1, empty.br);
  EXPECT_GT(empty.height, 0);
  EXPECT_EQ(empty.height, empty.baseline);
  EXPECT_EQ(0, empty.width);
}

// A text of no units ends where it starts: its bottom edge is a position,
// never the sentinel of its search read as an error code.
TEST_F(TextUnitTest, TextWithoutUnitsEndsWhereItStarts) {
  auto text = CFormattedText::ctor2(block->posr.get(), 0, format);
  ASSERT_NE(nullptr, text);
  ASSERT_TRUE(text->units.empty());
  EXPECT_EQ(30, text->position(0, 30, 200));
}

TEST_F(TextUnitTest, NonBreakingSpacesBecomeSpaces) {
  auto unit = CTxtUnit::ctor("a\xA0" "b", nullptr, 0, alignBaseline, nullptr);
  ASSERT_NE(nullptr, unit);
  EXPECT_EQ("a b", unit->txt);
  EXPECT_EQ(text_width("a b"), unit->width);
}

TEST_F(TextUnitTest, TrailingSpacesCountOnlyInMidLine) {
  auto unit = CTxtUnit::ctor("abc  ", nullptr, 0, alignBaseline, nullptr);
  ASSERT_NE(nullptr, unit);
  EXPECT_EQ(text_width("abc  "), unit->width);
  EXPECT_EQ(3, unit->compact_size);
  ASSERT_EQ(0, unit->finalize());
  EXPECT_EQ(text_width("abc"), unit->width);
  EXPECT_EQ(3, unit->size);
}

TEST_F(TextUnitTest, WordWiderThanTheLineIsCut) {
  const std::string word = "abcdefghijklmnop";
  const int line = text_width("abcdefg") + 1;
  CFormattedText& text = add(word + "   qr");
  ASSERT_LE(0, block->position(0, 0, static_cast<int16_t>(line)));
  const std::vector<std::string> got = texts(text);
  ASSERT_LE(3u, got.size());
  EXPECT_EQ("abcdefg", got[0]);
  // The rest went to the next line, without the leading spaces' effect.
  const auto& first = static_cast<const CTxtUnit&>(*text.units[0]);
  const auto& second = static_cast<const CTxtUnit&>(*text.units[1]);
  EXPECT_EQ('h', second.txt[0]);
  EXPECT_GT(second.y, first.y);
  for (const auto& u : text.units) EXPECT_LE(u->width, line);
}

// Text that starts with a blank after something inline (the text after a
// variable's value): where the line breaks there, the next line starts with
// the word, and a block laid out again breaks the same way, the line's last
// word whole again (a refusal shown a second time).
TEST_F(TextUnitTest, ABreakAtBlanksStartsTheNextLineWithTheWord) {
  const int line = text_width("Sale 42 of") + 2;
  add("Sale 42 of");
  CFormattedText& text = add(" EUR was cut off");
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_LE(0, block->position(0, 0, static_cast<int16_t>(line)));
    ASSERT_LE(2u, text.units.size());
    const auto& blanks = static_cast<const CTxtUnit&>(*text.units[0]);
    const auto& word = static_cast<const CTxtUnit&>(*text.units[1]);
    EXPECT_EQ(" ", blanks.txt);
    EXPECT_EQ(0, blanks.width);  // trimmed at the end of the first line
    EXPECT_EQ("EUR ", word.txt);
    EXPECT_GT(word.y, blanks.y);
    EXPECT_EQ(0, word.x);
  }
}

TEST_F(TextUnitTest, ByteWiderThanTheLineStillEndsLayout) {
  CFormattedText& text = add("WWW");
  const int w = text_width("W") - 1;
  EXPECT_EQ(RNM_ERR_TEXT_POSITION, block->position(0, 0, static_cast<int16_t>(w)));
  // Every split kept a byte: no unit is empty.
  for (const auto& u : text.units) EXPECT_LT(0, static_cast<const CTxtUnit&>(*u).size);
}

TEST_F(TextUnitTest, LongTextIsCutInPiecesOf1024Bytes) {
  std::string text(1020, 'a');
  text[500] = ' ';
  text += "bcdefgh";  // 1020 .. 1026: across byte 1024
  text += std::string(1500 - text.size(), ' ');
  BodyRecords body;
  body.text(text);
  read(body);
  ASSERT_EQ(LDR_TEXT, rnm_glob->loader->get_next_obj_type());
  auto ft = CFormattedText::ctor(block->posr.get(), 1, 0);
  ASSERT_NE(nullptr, ft) << rnm_glob->err.rnm_errno;
  const std::vector<std::string> got = texts(*ft);
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ(std::string(519, 'a') + "bcde", got[1]);
  EXPECT_EQ(0u, got[2].find("fgh "));
}

TEST_F(TextUnitTest, WidthsForLayout) {
  struct Case {
    const char* label;
    uint16_t width;
    int min_w, max_w;  // -1: the text's own
  };
  const int line = text_width("ab ") + text_width("cd");
  const Case cases[] = {
      {"pixels", 120, 120, 120},
      {"50 %", 0x4032, 2 * 8, 2 * line},
      {"auto", 0xFFFF, 8, line},
  };
  for (const Case& c : cases) {
    format.width = c.width;
    auto text = CFormattedText::ctor2(nullptr, 0, format);
    format.width = 0xFFFF;
    ASSERT_NE(nullptr, text);
    text->block.reset();  // the widths of the units themselves
    ASSERT_EQ(0, text->add_text("ab cd"));
    min_max_width mmw;
    ASSERT_EQ(0, text->min_max_width(mmw));
    EXPECT_EQ(c.min_w, mmw.min_width) << c.label;
    EXPECT_EQ(c.max_w, mmw.max_width) << c.label;
  }
  auto plain = CFormattedText::ctor2(nullptr, 0, format);
  min_max_width mmw;
  ASSERT_EQ(0, plain->text_min_max_width("12\n345", mmw));
  EXPECT_EQ(text_width("345") + 1, mmw.max_width);
  EXPECT_EQ(HmiTextGetTextWidth(1, 0), mmw.min_width);
  ASSERT_EQ(0, plain->text_min_max_width("\n", mmw));
  EXPECT_EQ(0, mmw.max_width);
  EXPECT_EQ(1, mmw.br_after);
}

TEST_F(TextUnitTest, DrawingRightAlignsTextWiderThanItsBox) {
  auto target = CTargetCanvas::ctor(60, 20, 0);
  ASSERT_EQ(0, target->canvas_init());
  target->clear_canvas();
  auto unit = CTxtUnit::ctor("WWWWWW", nullptr, 0, alignBaseline, nullptr);
  ASSERT_NE(nullptr, unit);
  const int16_t full = unit->width;
  unit->set_fixed_width(static_cast<int16_t>(full / 2));
  unit->width = static_cast<int16_t>(full / 2);
  unit->x = 0;
  unit->y = 0;
  ASSERT_EQ(0, unit->draw(COLOR_WHITE, *target));
  // The last glyph's ink is at the right edge of the box.
  bool ink_right = false;
  for (int yy = 0; yy < unit->height; ++yy) ink_right |= target->target.bm[yy * 60 + full / 2 - 2] == COLOR_BLACK;
  EXPECT_TRUE(ink_right);
}

TEST_F(TextUnitTest, TrailingUnderscoreIsPlacedAsASpaceAndDrawn) {
  auto unit = CTxtUnit::ctor("ab_", nullptr, 0, alignBaseline, nullptr);
  ASSERT_NE(nullptr, unit);
  EXPECT_EQ(text_width("ab "), unit->width);
  auto target = CTargetCanvas::ctor(60, 20, 0);
  ASSERT_EQ(0, target->canvas_init());
  target->clear_canvas();
  unit->x = unit->y = 0;
  ASSERT_EQ(0, unit->draw(COLOR_WHITE, *target));
  bool ink = false;
  const int from = text_width("ab");
  for (int yy = 0; yy < unit->height; ++yy)
    for (int xx = from; xx < unit->width; ++xx) ink |= target->target.bm[yy * 60 + xx] == COLOR_BLACK;
  EXPECT_TRUE(ink);
}

// A block of one formatted text per entry of `texts`, laid out at `width`;
// what it shows: each unit's text with its box, line by line.
class LaidOut {
 public:
  LaidOut(const CTxtFormat& format, const std::vector<std::string>& texts) {
    block = CBlock::ctor2(0xFFFF, 0xFFFF, COLOR_TRANSP, nullptr, 0);
    for (const std::string& t : texts) {
      auto text = CFormattedText::ctor2(block->posr.get(), 0, format);
      EXPECT_EQ(0, text->add_text(t));
      EXPECT_EQ(0, block->add_element(std::move(text)));
    }
  }
  std::string at(int width) {
    if (block->position(0, 0, static_cast<int16_t>(width)) < 0) return "failed";
    std::string out;
    for (const auto& item : block->items) {
      for (const auto& u : static_cast<const CFormattedText&>(*item).units) {
        const auto& unit = static_cast<const CTxtUnit&>(*u);
        out += "[" + unit.txt.substr(0, unit.size) + "] " + std::to_string(unit.x) + "," + std::to_string(unit.y) +
               " " + std::to_string(unit.width) + "x" + std::to_string(unit.height) + "\n";
      }
    }
    return out;
  }
  std::unique_ptr<CBlock> block;
};

// A text is laid out the same at every layout of its screen, whatever width
// it met before: a word wider than the line is cut for the line it meets
// now, as a text laid out for the first time is.
TEST_F(TextUnitTest, EveryLayoutOfATextIsItsFirst) {
  const int narrow = text_width("abcdefg") + 1;
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::vector<int> widths;  // in the order laid out
  };
  const Case cases[] = {
      {"an empty text before a word wider than the line", {"", "abcdefghijklmnop"}, {narrow, narrow}},
      {"a word cut narrow, then wider", {"abcdefghijklmnop qr"}, {narrow, 2 * narrow, narrow}},
      {"a word cut wide, then narrower", {"x abcdefghijklmnopqrstuvw qr"}, {2 * narrow, narrow, 2 * narrow}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaidOut again(format, c.texts);
    for (const int width : c.widths) {
      SCOPED_TRACE(width);
      const std::string first = LaidOut(format, c.texts).at(width);
      ASSERT_NE("failed", first);
      EXPECT_EQ(first, again.at(width));
    }
  }
}

// A word wider than its line, or than the room left on it, only by its
// trailing blanks ends that line, since blanks count for nothing there, and
// the next word starts the next line; every layout of the block places it
// so, however often the screen is drawn (a narrow display, a table cell).
// What shows nothing after it (an empty variable, a bare line end) stays on
// its line: it adds no line, and a line end ends that one.
TEST_F(TextUnitTest, AWordPastItsLineOnlyByItsBlanksEndsItOnEveryLayout) {
  struct Case {
    const char* name;
    cvfont_attr font;
    const char* before;  // the text on the line before the word; null: none
    std::string word;    // with its trailing blanks
    bool beside;         // the line has room for the bare word after `before`, else for it alone
    bool exact;          // that room fits the bare word exactly, else all but a pixel of its blanks
    // What follows the word: the first piece in the word's own text, each
    // further one a text of its own.
    std::vector<std::string> after;
    const char* next;  // the word that starts the line after the word's; null: no line follows
  };
  const Case cases[] = {
      {"after an empty text, exactly", {FONT_HELVETICA, FONT_LARGE, FONT_REGULAR}, "", "ccourR0 ", true, true,
       {"x"}, "x"},
      {"after an empty text, a pixel short", {FONT_HELVETICA, FONT_XLARGE, FONT_REGULAR}, "", "ccourR0 ", true,
       false, {"x"}, "x"},
      {"after a short word", {FONT_HELVETICA, FONT_SMALL, FONT_REGULAR}, "a ", "total ", true, true, {"x"}, "x"},
      {"after a short word, two blanks", {FONT_COURIER, FONT_MEDIUM, FONT_BOLD}, "ab ", "sum  ", true, false,
       {"x"}, "x"},
      {"below a short word", {FONT_TIMES, FONT_LARGE, FONT_BOLD}, "a ", "ccourR0 ", false, true, {"x"}, "x"},
      {"below a short word, two blanks", {FONT_HELVETICA, FONT_MEDIUM, FONT_REGULAR}, "ab ", "total  ", false,
       false, {"x"}, "x"},
      {"an empty text after it", {FONT_HELVETICA, FONT_MEDIUM, FONT_REGULAR}, nullptr, "aaaa ", true, true,
       {"", ""}, nullptr},
      {"a bare line end after it", {FONT_HELVETICA, FONT_MEDIUM, FONT_REGULAR}, nullptr, "aaaa ", true, true,
       {"", "\nbb"}, "bb"},
      {"an empty text and a line end after it, a pixel short", {FONT_COURIER, FONT_SMALL, FONT_REGULAR}, "a ",
       "sum  ", true, false, {"", "", "\n", "bb"}, "bb"},
      {"blanks and a line end after it", {FONT_TIMES, FONT_MEDIUM, FONT_REGULAR}, "a ", "total ", false, true,
       {"", "  \nbb"}, "bb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTxtFormat style;
    style.width = style.height = 0xFFFF;
    style.font = c.font;
    ASSERT_EQ(0, style.set_gc());
    const std::string before_text = c.before != nullptr ? c.before : "";
    std::string bare = c.word;
    bare.erase(bare.find_last_not_of(' ') + 1);
    const int lead = c.beside && !before_text.empty() ? text_width(before_text) : 0;
    const int width = lead + (c.exact ? text_width(bare) : text_width(c.word) - 1);
    ASSERT_LT(width, lead + text_width(c.word));
    std::vector<std::string> texts;
    if (c.before != nullptr) texts.push_back(c.before);
    texts.push_back(c.word + c.after.front());
    texts.insert(texts.end(), c.after.begin() + 1, c.after.end());
    LaidOut text(style, texts);
    const std::string first = text.at(width);
    ASSERT_NE("failed", first);
    EXPECT_EQ(first, text.at(width));
    // Every unit of the texts from the word on, in order.
    std::vector<const CTxtUnit*> units;
    for (std::size_t i = c.before != nullptr ? 1 : 0; i < text.block->items.size(); ++i) {
      for (const auto& u : static_cast<const CFormattedText&>(*text.block->items[i]).units)
        units.push_back(static_cast<const CTxtUnit*>(u.get()));
    }
    const CTxtUnit& word = *units.front();
    if (c.before != nullptr) {
      const auto& before = static_cast<const CFormattedText&>(*text.block->items.front());
      const auto& last = static_cast<const CTxtUnit&>(*before.units.back());
      EXPECT_EQ(c.beside, last.posr == word.posr) << first;
    }
    EXPECT_EQ(bare, word.txt.substr(0, word.size)) << first;
    EXPECT_LE(word.x + word.width, width) << first;
    // What shows nothing stays on the word's line and takes no room there.
    auto shown = units.begin() + 1;
    for (; shown != units.end() && (*shown)->compact_size == 0; ++shown) {
      EXPECT_EQ(word.posr, (*shown)->posr) << first;
      EXPECT_EQ(0, (*shown)->width) << first;
    }
    const auto& lines = text.block->posr->further_lines();
    const std::size_t word_line =
        word.posr == text.block->posr.get()
            ? 0
            : 1 + static_cast<std::size_t>(std::find_if(lines.begin(), lines.end(), [&](const auto& l) {
                                             return l.get() == word.posr;
                                           }) - lines.begin());
    if (c.next == nullptr) {
      EXPECT_EQ(units.end(), shown) << first;
      EXPECT_EQ(word_line, lines.size()) << first;  // the word's line is the last
      continue;
    }
    ASSERT_NE(units.end(), shown) << first;
    EXPECT_EQ(c.next, (*shown)->txt.substr(0, (*shown)->size)) << first;
    ASSERT_LT(word_line, lines.size()) << first;
    EXPECT_EQ(lines[word_line].get(), (*shown)->posr) << first;  // the line right after the word's
    EXPECT_EQ(0, (*shown)->x) << first;
  }
}

// Blanks that end a line count for nothing, however many pieces they come
// in: a right-aligned line's words end at its right edge, never past its
// left one.
TEST_F(TextUnitTest, BlanksNeverPushARightAlignedLineOutOfPlace) {
  format.align = alignRight;
  const int word = text_width("word");
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    int width;
  };
  const Case cases[] = {
      {"two pieces of blanks past a narrow line", {"word", "   ", "   "}, word + 1},
      {"a word's blanks and a piece of blanks", {"word ", "  "}, 200},
      {"three pieces of blanks with room to spare", {"word", " ", " ", " "}, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaidOut text(format, c.texts);
    ASSERT_NE("failed", text.at(c.width));
    const auto& first = static_cast<const CFormattedText&>(*text.block->items.front());
    const auto& unit = static_cast<const CTxtUnit&>(*first.units.front());
    EXPECT_EQ(c.width - word, unit.x);
    for (const auto& item : text.block->items) {
      for (const auto& u : static_cast<const CFormattedText&>(*item).units) {
        EXPECT_GE(u->x, 0);
        EXPECT_LE(u->x + u->width, c.width);
      }
    }
  }
}

}  // namespace
