/*
 * Turns the text of one style-sheet declaration into the numbers a css_style_desc holds.
 * css_find_property gives the table entry of a property name, and css_read_value uses that entry's
 * kind to pick the reader. Readers of single values only return a code, which css_read_value
 * stores; the frame and image readers fill the description themselves, because they set four sides
 * or the address buffer. In each case the description is written only once the whole value has
 * been accepted.
 */
#include "browser/tmlparse/css_values.h"

#include <array>
#include <cstring>
#include <optional>

#include "browser/tmlparse/css_palette.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "utils/common/char_class.h"

namespace {

// The codes of these tables go into the description as they stand, so they have to agree with the
// field comments and default constants of css_style.h, such as baseline 3 and solid 3.
constexpr css_keyword kTextAlign[] = {{"left", 0}, {"right", 1}, {"center", 2}};
constexpr css_keyword kVerticalAlign[] = {{"top", 0}, {"bottom", 1}, {"middle", 2}, {"baseline", 3}};
constexpr css_keyword kWhiteSpace[] = {{"pre", 1}, {"normal", 0}};
constexpr css_keyword kFontStyle[] = {{"italic", 2}, {"normal", 0}};
constexpr css_keyword kFontSize[] = {{"small", 0}, {"medium", 1}, {"large", 2}, {"x-large", 3}};
constexpr css_keyword kFontWeight[] = {{"bold", 1}, {"normal", 0}};
constexpr css_keyword kFontFamily[] = {{"times", 1}, {"arial", 0}, {"helvetica", 0}, {"courier", 2}};
constexpr css_keyword kTextDecoration[] = {{"underline", 1}, {"none", 0}};
constexpr css_keyword kBorderStyle[] = {{"none", 0}, {"dotted", 1}, {"dashed", 2}, {"solid", 3}, {"double", 4}};
constexpr css_keyword kBackgroundRepeat[] = {{"repeat", 0}, {"repeat-x", 1}, {"repeat-y", 2}, {"no-repeat", 3}};
constexpr css_keyword kBackgroundAttachment[] = {{"scroll", 0}, {"fixed", 1}};

using K = css_value_kind;

// The property table `props`.
constexpr css_property_entry kProps[] = {
    {"margin-top", CSS_MARGIN_TOP, K::length, {}},
    {"margin-right", CSS_MARGIN_RIGHT, K::length, {}},
    {"margin-bottom", CSS_MARGIN_BOTTOM, K::length, {}},
    {"margin-left", CSS_MARGIN_LEFT, K::length, {}},
    {"margin", CSS_MARGIN, K::frame, {}},
    {"padding-top", CSS_PADDING_TOP, K::length, {}},
    {"padding-right", CSS_PADDING_RIGHT, K::length, {}},
    {"padding-bottom", CSS_PADDING_BOTTOM, K::length, {}},
    {"padding-left", CSS_PADDING_LEFT, K::length, {}},
    {"padding", CSS_PADDING, K::frame, {}},
    {"text-indent", CSS_TEXT_INDENT, K::indent, {}},
    {"color", CSS_COLOR, K::colour, {}},
    {"background-color", CSS_BACKGROUND_COLOR, K::colour, {}},
    {"font-size", CSS_FONT_SIZE, K::keyword, kFontSize},
    {"font-style", CSS_FONT_STYLE, K::keyword, kFontStyle},
    {"font-family", CSS_FONT_FAMILY, K::keyword, kFontFamily},
    {"font-weight", CSS_FONT_WEIGHT, K::keyword, kFontWeight},
    {"text-decoration", CSS_TEXT_DECORATION, K::keyword, kTextDecoration},
    {"text-align", CSS_TEXT_ALIGN, K::keyword, kTextAlign},
    {"vertical-align", CSS_VERTICAL_ALIGN, K::keyword, kVerticalAlign},
    {"white-space", CSS_WHITE_SPACE, K::keyword, kWhiteSpace},
    {"border-style", CSS_BORDER_STYLE, K::keyword, kBorderStyle},
    {"border-width", CSS_BORDER_WIDTH, K::length, {}},
    {"border-color", CSS_BORDER_COLOR, K::colour, {}},
    {"width", CSS_WIDTH, K::length, {}},
    {"height", CSS_HEIGHT, K::length, {}},
    {"background-image", CSS_BACKGROUND_IMAGE, K::image, {}},
    {"background-repeat", CSS_BACKGROUND_REPEAT, K::keyword, kBackgroundRepeat},
    {"background-attachment", CSS_BACKGROUND_ATTACHMENT, K::keyword, kBackgroundAttachment},
};
// Ties the table to the enum: a property code added without a row, or a row without a code, stops
// the build.
static_assert(std::size(kProps) == CSS_PROPERTY_COUNT);

using zuk::is_digit;
using zuk::is_space;

// A decimal number of at most `max` at the start of `text`, and its digits
// taken off `text`; none when `text` does not start with a digit or the
// number is too big.
std::optional<uint32_t> take_number(std::string_view& text, uint32_t max) {
  std::size_t n = 0;
  uint32_t value = 0;
  while (n < text.size() && is_digit(text[n])) {
    value = value * 10 + static_cast<uint32_t>(text[n] - '0');
    // Tested after every digit, so the value never exceeds `max` before the next multiplication.
    // With 16383 the largest intermediate is 163839, and a long run of digits cannot overflow.
    if (value > max) return std::nullopt;
    ++n;
  }
  if (n == 0) return std::nullopt;
  // The text moves on only when a number was read; what remains is the unit, which the caller
  // checks.
  text.remove_prefix(n);
  return value;
}

// A length code: "auto", n, n% or npx with n up to 16383.
// Quiet on failure: a faulty sheet is reported once, by the sheet parser.
std::optional<uint16_t> read_length(std::string_view text) {
  if (text == "auto") return CSS_NOT_SET;
  const std::optional<uint32_t> n = take_number(text, 0x3FFF);
  if (!n) return std::nullopt;
  const auto value = static_cast<uint16_t>(*n);
  if (text.empty() || text == "px") return value;
  // Bit 14 marks a percentage: "50%" becomes 0x4032, while "50" and "50px" are both 0x0032. The
  // limit of 0x3FFF keeps the number clear of that bit, and the largest code, 0x7FFF, stays
  // distinct from CSS_NOT_SET.
  if (text == "%") return static_cast<uint16_t>(value | 0x4000);
  return std::nullopt;
}

std::optional<uint32_t> read_indent(std::string_view text) {
  const std::optional<uint32_t> n = take_number(text, 100);
  // The percent sign is accepted but not recorded: "30" and "30%" both give 30.
  if (!n || !(text.empty() || text == "%")) return std::nullopt;
  return n;
}

std::optional<uint32_t> read_colour(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  uint32_t rgb = 0;
  for (const char c : text.substr(1)) {
    uint32_t digit = 0;
    if (is_digit(c)) {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // Each digit shifts the earlier ones up four bits, so six digits fill 24 bits with the first
    // pair on top: "#FF8000" gives 0xFF8000.
    rgb = rgb << 4 | digit;
  }
  // The 24-bit value itself only where the screen can show it.
  if ((terminal_info.capabilities & HW_TRUE_COLOR_SCR) != 0) return rgb;
  return css_rgb2palette(rgb);
}

std::optional<uint32_t> read_keyword(std::span<const css_keyword> keywords, std::string_view text) {
  // The comparison is exact, so "Bold" does not match "bold".
  for (const css_keyword& k : keywords) {
    if (k.name == text) return k.code;
  }
  return std::nullopt;
}

// margin or padding: top, right, bottom, left from one to four lengths.
bool read_frame(css_property_type first_side, std::string_view text, css_style_desc* desc) {
  // The lengths are collected here first, so a bad one later in the list leaves the description as
  // it was.
  std::array<uint16_t, 4> given{};
  std::size_t count = 0;
  while (true) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    if (text.empty()) break;
    std::size_t end = 0;
    while (end < text.size() && !is_space(text[end])) ++end;
    // A fifth length refuses the whole value, before it could be written past the array.
    if (count == given.size()) return false;
    const std::optional<uint16_t> length = read_length(text.substr(0, end));
    if (!length) return false;
    given[count++] = *length;
    text.remove_prefix(end);
  }
  // Reached with nothing collected when the value is empty or only white space.
  if (count == 0) return false;
  // Missing sides repeat their opposite: right from top, bottom from top,
  // left from right.
  const uint16_t top = given[0];
  const uint16_t right = count >= 2 ? given[1] : top;
  const uint16_t bottom = count >= 3 ? given[2] : top;
  // "1 2 3" gives top 1, right 2, bottom 3, left 2; a single "5" gives 5 on all four sides.
  const uint16_t left = count == 4 ? given[3] : right;
  const std::array<uint16_t, 4> sides{top, right, bottom, left};
  for (std::size_t i = 0; i < sides.size(); ++i) {
    // Relies on the four sides having consecutive codes in the order top, right, bottom, left:
    // padding runs from 4 to 7. The shorthand's own code, CSS_MARGIN or CSS_PADDING, never gets a
    // mask bit.
    const auto code = first_side + i;
    desc->props[code] = sides[i];
    desc->mask |= 1u << code;
  }
  return true;
}

bool read_image(std::string_view text, css_style_desc* desc) {
  constexpr std::string_view kOpen = "url(\"";
  constexpr std::string_view kClose = "\")";
  // The length test is needed besides the other two: in url(") one quote would serve both as
  // opening and closing, and the address length below would wrap around.
  if (text.size() < kOpen.size() + kClose.size() || !text.starts_with(kOpen) || !text.ends_with(kClose)) {
    return false;
  }
  const std::string_view address = text.substr(kOpen.size(), text.size() - kOpen.size() - kClose.size());
  // An address of exactly URL_MAX_LENGTH still fits, as the buffer has one more byte for the
  // terminating zero.
  if (address.size() > URL_MAX_LENGTH) return false;
  std::memcpy(desc->uris, address.data(), address.size());
  desc->uris[address.size()] = '\0';
  // The slot carries no value; the mask bit says that an image is given and `uris` holds its
  // address, which may be empty.
  desc->props[CSS_BACKGROUND_IMAGE] = 0;
  desc->mask |= 1u << CSS_BACKGROUND_IMAGE;
  return true;
}

}  // namespace

// The result points into the constant table, so it stays valid and must not be freed.
const css_property_entry* css_find_property(std::string_view name) {
  for (const css_property_entry& p : kProps) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

bool css_read_value(const css_property_entry& prop, std::string_view value, css_style_desc* desc) {
  // Optional because 0 is a valid code, as for "left" or "none", and must differ from a refused
  // value.
  std::optional<uint32_t> read;
  switch (prop.kind) {
    case K::frame:
      // The shorthand is passed on as the code of its top side, from which read_frame counts.
      return read_frame(prop.code == CSS_MARGIN ? CSS_MARGIN_TOP : CSS_PADDING_TOP, value, desc);
    case K::image:
      return read_image(value, desc);
    case K::length:
      if (const std::optional<uint16_t> length = read_length(value)) read = *length;
      break;
    case K::indent:
      read = read_indent(value);
      break;
    case K::colour:
      read = read_colour(value);
      break;
    case K::keyword:
      read = read_keyword(prop.keywords, value);
      break;
  }
  if (!read) return false;
  desc->props[prop.code] = *read;
  desc->mask |= 1u << prop.code;
  return true;
}
