/*
 * Checks how css_apply turns a parsed rule list into the normal and focused styles of an element.
 * A test parses a sheet into the fixture's rules, starts from css_style_default or a copy of a
 * parent's style, applies the rules for an element, class and id, and reads the resulting fields.
 * The cases cover defaults, selector strength, focus rules, inheritance and css_create_desc, which
 * reports the properties set by matching rules as a bit mask. Colours are compared as indexes into
 * the fixture's test palette.
 */
#include "tests/browser/tmlparse/css_fixture.h"

namespace {

// A default style, as the compiler starts a screen.
css_style default_style() {
  css_style s;
  css_style_default(&s);
  return s;
}

TEST_F(CssTest, DefaultStyle) {
  const css_style s = default_style();
  EXPECT_EQ(0, s.is_inherited);
  EXPECT_EQ(0, s.pre);
  for (const uint16_t m : s.margins) EXPECT_EQ(CSS_NOT_SET, m);
  EXPECT_EQ(kBlack, s.style.color);
  EXPECT_EQ(kTransp, s.style.bgcolor);
  EXPECT_EQ(1, s.style.font_size);
  EXPECT_EQ(0, s.style.font_weight + s.style.font_style + s.style.font_family + s.style.underline +
                   s.style.text_align + s.style.text_indent);
  EXPECT_EQ(3, s.style.vertical_align);
  EXPECT_EQ(CSS_NOT_SET, s.style.width);
  EXPECT_EQ(CSS_NOT_SET, s.style.height);
  EXPECT_EQ(kBlack, s.border.color);
  EXPECT_EQ(CSS_BORDER_SOLID, s.border.style);
  EXPECT_EQ(1, s.border.width);
  EXPECT_EQ(2, s.border_infocus.width);
  EXPECT_EQ(kBlack, s.border_infocus.color);
  // This compares raw bytes, so padding inside css_format, if it has any, must match as well as
  // the fields.
  EXPECT_EQ(0, std::memcmp(&s.style, &s.style_infocus, sizeof s.style));
  EXPECT_STREQ("", s.backgrnd.uri);
  EXPECT_EQ(0, s.backgrnd.repeat + s.backgrnd.attachment);
}

TEST_F(CssTest, ClassRuleAppliesToItsElementsOnly) {
  // p.warn declares pure red; the palette has it among its first 40.
  ASSERT_EQ(0, parse("p.warn { color: #FF0000 }"));
  css_style s = default_style();
  css_apply("p", "warn", nullptr, &rules, &s);
  EXPECT_EQ(kRedIndex, s.style.color);
  EXPECT_EQ(kRedIndex, s.style_infocus.color);  // no focus rule: the same properties
  // The near misses share a prefix with the rule: "warning" begins with "warn" and "pre" begins
  // with "p". They fail if names are compared by prefix instead of in full.
  for (const auto& [el, cls] : {std::pair{"p", ""}, {"p", "warning"}, {"div", "warn"}, {"pre", "warn"}}) {
    css_style other = default_style();
    css_apply(el, cls, nullptr, &rules, &other);
    EXPECT_EQ(kBlack, other.style.color) << el << "." << cls;
  }
}

TEST_F(CssTest, RedOutsideTheFixedColoursTakesTheCube) {
  palette_has_red = false;
  // Drops any palette read so far, so that the next colour lookup calls read_palette again and
  // sees the palette without red.
  css_palette_reset(read_palette);
  ASSERT_EQ(0, parse("p.warn { color: #FF0000 }"));
  css_style s = default_style();
  css_apply("p", "warn", nullptr, &rules, &s);
  // Each component c maps to (c + 25) / 51, so FF gives 280 / 51 = 5 and 00 gives 0. The index is
  // 40 + 5 * 36 + 0 * 6 + 0 = 220.
  EXPECT_EQ(5 * 36 + 40, s.style.color);
}

// An element to style and the width it should end up with. A null cls or id means the attribute is
// absent, while "" means it is present but empty; both must behave as no class and no id.
struct WeightCase {
  const char* el;
  const char* cls;
  const char* id;
  uint16_t width;
};

// The element as a selector: "p.#" has an empty class and id, "p" none.
void PrintTo(const WeightCase& c, std::ostream* os) {
  *os << c.el;
  if (c.cls != nullptr) *os << '.' << c.cls;
  if (c.id != nullptr) *os << '#' << c.id;
}

class CssWeight : public CssTest, public testing::WithParamInterface<WeightCase> {};

// Every rule sets width to a different value, so the final width names the winner. The ranking is
// element with id (10), id (20), element with class (30), class (40), element (50). Because the
// weakest rules come last, code that simply let the last rule win would give "p" with class c and
// id main 50 instead of 10. Order decides between equal selectors: 50 replaces 49.
TEST_P(CssWeight, StrongerSelectorWinsWhateverTheOrder) {
  // Strongest first in the sheet; the last "p" rule overrides the first.
  ASSERT_EQ(0, parse("p#main { width: 10 }\n#main { width: 20 }\np.c { width: 30 }\n.c { width: 40 }\n"
                     "p { width: 49 }\np { width: 50 }"));
  const WeightCase& c = GetParam();
  css_style s = default_style();
  css_apply(c.el, c.cls, c.id, &rules, &s);
  EXPECT_EQ(c.width, s.style.width) << c.el << " " << (c.cls ? c.cls : "-") << " " << (c.id ? c.id : "-");
}

// Some cases guard against partial matches: class "cx" must not take the ".c" rule, so "p" keeps
// 50, and element "pp" must not take "p#main", so it falls to "#main" and 20. A "div" without
// class or id matches nothing and keeps CSS_NOT_SET.
INSTANTIATE_TEST_SUITE_P(Selectors, CssWeight,
                         testing::Values(WeightCase{"p", nullptr, nullptr, 50}, WeightCase{"p", "", "", 50},
                                         WeightCase{"p", "c", nullptr, 30}, WeightCase{"div", "c", nullptr, 40},
                                         WeightCase{"p", "cx", nullptr, 50}, WeightCase{"p", "c", "main", 10},
                                         WeightCase{"div", "c", "main", 20}, WeightCase{"div", nullptr, "main", 20},
                                         WeightCase{"div", nullptr, nullptr, CSS_NOT_SET},
                                         WeightCase{"pp", nullptr, "main", 20}));

// The focus rule must leave the normal style at its defaults and change the focused one. The "p"
// at the end shows that it does not leak to other elements: its focused border keeps the default
// width 2.
TEST_F(CssTest, FocusRuleStylesOnlyTheFocusedAnchor) {
  ASSERT_EQ(0, parse("a:focus { color: #FFFFFF; background-color: #000000; border-width: 3; border-style: dotted }"));
  css_style s = default_style();
  css_apply("a", nullptr, nullptr, &rules, &s);
  EXPECT_EQ(kBlack, s.style.color);
  EXPECT_EQ(kTransp, s.style.bgcolor);
  EXPECT_EQ(1, s.border.width);
  EXPECT_EQ(CSS_BORDER_SOLID, s.border.style);
  EXPECT_EQ(kWhite, s.style_infocus.color);
  EXPECT_EQ(kBlack, s.style_infocus.bgcolor);
  EXPECT_EQ(3, s.border_infocus.width);
  EXPECT_EQ(1, s.border_infocus.style);

  css_style p = default_style();
  css_apply("p", nullptr, nullptr, &rules, &p);
  EXPECT_EQ(kBlack, p.style_infocus.color);
  EXPECT_EQ(2, p.border_infocus.width);
}

// Once a focus rule matches, the focused style is built from defaults plus that rule, not on top
// of the normal rules. The bold weight and the width 4 therefore stay out of it: weight is back to
// 0 and the border to its focused default of 2.
TEST_F(CssTest, FocusRuleReplacesTheNormalOnesInFocus) {
  ASSERT_EQ(0, parse("a { font-weight: bold; border-width: 4 }\na:focus { color: #FFFFFF }"));
  css_style s = default_style();
  css_apply("a", nullptr, nullptr, &rules, &s);
  EXPECT_EQ(1, s.style.font_weight);
  EXPECT_EQ(4, s.border.width);
  EXPECT_EQ(0, s.style_infocus.font_weight);
  EXPECT_EQ(2, s.border_infocus.width);
  EXPECT_EQ(kWhite, s.style_infocus.color);
}

// With no focus rule the normal properties are applied to the focused style too, so its border
// becomes 4 and does not keep the focused default of 2.
TEST_F(CssTest, WithoutFocusRuleTheFocusedStyleFollowsTheNormalOne) {
  ASSERT_EQ(0, parse("a { border-width: 4; font-size: large }"));
  css_style s = default_style();
  css_apply("a", nullptr, nullptr, &rules, &s);
  EXPECT_EQ(4, s.border.width);
  EXPECT_EQ(4, s.border_infocus.width);
  EXPECT_EQ(2, s.style_infocus.font_size);
}

TEST_F(CssTest, EveryPropertyReachesTheStyle) {
  // The literals join without a newline because a rule must stand on one line; a break inside the
  // braces would make it a fault.
  ASSERT_EQ(0, parse("div { margin: 2px 4px; padding: 1 2 3 4; text-indent: 5; color: #FFFFFF; "
                     "background-color: #000000; font-size: small; font-style: italic; font-family: times; "
                     "font-weight: bold; text-decoration: underline; text-align: center; vertical-align: top; "
                     "white-space: pre; border-style: dashed; width: 50%; height: 30; border-width: 0; "
                     "border-color: #FFFFFF; background-image: url(\"b.bmp\"); background-repeat: repeat-y; "
                     "background-attachment: fixed }"));
  EXPECT_TRUE(posted.empty());
  css_style s = default_style();
  css_apply("div", nullptr, nullptr, &rules, &s);
  // The margins array holds the four margins first and the four paddings after them, in the order
  // top, right, bottom, left. "2px 4px" expands to 2, 4, 2, 4.
  const uint16_t frame[CSS_FRAME_COUNT] = {2, 4, 2, 4, 1, 2, 3, 4};
  for (int i = 0; i < CSS_FRAME_COUNT; ++i) EXPECT_EQ(frame[i], s.margins[i]) << i;
  EXPECT_EQ(1, s.pre);
  for (const css_format* f : {&s.style, &s.style_infocus}) {
    EXPECT_EQ(5, f->text_indent);
    EXPECT_EQ(kWhite, f->color);
    EXPECT_EQ(kBlack, f->bgcolor);
    // Several expected zeros differ from the defaults: font size starts at 1, vertical alignment
    // at 3 and the border widths at 1 and 2. A zero must thus count as a value that was set, not
    // as a missing one.
    EXPECT_EQ(0, f->font_size);
    EXPECT_EQ(2, f->font_style);
    EXPECT_EQ(1, f->font_family);
    EXPECT_EQ(1, f->font_weight);
    EXPECT_EQ(1, f->underline);
    EXPECT_EQ(2, f->text_align);
    EXPECT_EQ(0, f->vertical_align);
    // A percentage is stored with 0x4000 added: 50% gives 0x4000 + 0x32 = 0x4032, while the plain
    // height 30 stays 30.
    EXPECT_EQ(0x4032, f->width);
    EXPECT_EQ(30, f->height);
  }
  for (const css_border_format* b : {&s.border, &s.border_infocus}) {
    EXPECT_EQ(2, b->style);
    EXPECT_EQ(0, b->width);
    EXPECT_EQ(kWhite, b->color);
  }
  EXPECT_STREQ("b.bmp", s.backgrnd.uri);
  EXPECT_EQ(2, s.backgrnd.repeat);
  EXPECT_EQ(1, s.backgrnd.attachment);
}

TEST_F(CssTest, ChildInheritsTextButNotBoxes) {
  ASSERT_EQ(0, parse("div { margin: 3; color: #FFFFFF; font-weight: bold; white-space: pre; background-color: #000000; "
                     "border-width: 5; width: 40; vertical-align: top; background-image: url(\"b.bmp\"); "
                     "background-repeat: repeat-x }"));
  css_style parent = default_style();
  css_apply("div", nullptr, nullptr, &rules, &parent);
  EXPECT_EQ(1, parent.is_inherited);
  EXPECT_EQ(3, parent.margins[0]);

  // A child starts as a copy of its parent's finished style, with is_inherited already 1. No rule
  // matches "span", yet css_apply still has work to do: it keeps colour, weight and white-space,
  // and puts margins, background, size, vertical alignment and borders back to their defaults.
  css_style child = parent;
  css_apply("span", nullptr, nullptr, &rules, &child);
  EXPECT_EQ(kWhite, child.style.color);
  EXPECT_EQ(1, child.style.font_weight);
  EXPECT_EQ(1, child.pre);
  for (const uint16_t m : child.margins) EXPECT_EQ(CSS_NOT_SET, m);
  EXPECT_EQ(kTransp, child.style.bgcolor);
  EXPECT_EQ(CSS_NOT_SET, child.style.width);
  EXPECT_EQ(3, child.style.vertical_align);
  EXPECT_EQ(1, child.border.width);
  EXPECT_EQ(2, child.border_infocus.width);
  EXPECT_STREQ("", child.backgrnd.uri);
  EXPECT_EQ(0, child.backgrnd.repeat);
  EXPECT_EQ(0, std::memcmp(&child.style, &child.style_infocus, sizeof child.style));
}

// The bool argument chooses between normal and focus rules, so "a:focus" is found just when it is
// true. Without a match the mask is 0. Two matching rules add up: the colour from the first ".c"
// rule and the weight from the second both appear in the mask.
TEST_F(CssTest, CreateDescTellsWhetherAnyRuleMatched) {
  ASSERT_EQ(0, parse("a:focus { color: #FFFFFF }\n.c { color: #000000 }\n.c { font-weight: bold }"));
  css_style_desc desc;
  EXPECT_FALSE(css_create_desc("a", nullptr, nullptr, false, &rules, &desc));
  EXPECT_EQ(0u, desc.mask);
  EXPECT_TRUE(css_create_desc("a", nullptr, nullptr, true, &rules, &desc));
  EXPECT_EQ(1u << CSS_COLOR, desc.mask);
  EXPECT_TRUE(css_create_desc("b", "c", nullptr, false, &rules, &desc));
  EXPECT_EQ((1u << CSS_COLOR) | (1u << CSS_FONT_WEIGHT), desc.mask);
  EXPECT_EQ(kBlack, desc.props[CSS_COLOR]);
}

TEST_F(CssTest, ResetHelpers) {
  css_style s = default_style();
  // Gives the reset something to clear, since a default style already has an empty address.
  std::strcpy(s.backgrnd.uri, "x.bmp");
  css_reset_bckgrnd_image(&s);
  EXPECT_STREQ("", s.backgrnd.uri);
  s.style.width = 3;
  s.style.height = 4;
  css_default_dimensions(&s.style);
  EXPECT_EQ(CSS_NOT_SET, s.style.width);
  EXPECT_EQ(CSS_NOT_SET, s.style.height);
}

}  // namespace
