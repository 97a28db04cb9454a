// Parsers of string masks ("n3-n4", "c*") and integer masks ("^-0*").
#include <algorithm>
#include <limits>

#include "varlib/format_mask.h"
#include "varlib/varlib_errors.h"

namespace {

constexpr zuk::Error kInvalidMask{VARLIB_ERR_INVALID_FORMATTER};

// Builds the items of one mask; literal characters next to each other join
// into one item.
class ItemList {
 public:
  void position(frmt_type type, bool hidden) {
    frmt_item item;
    item.type = type;
    item.hidden = hidden;
    items_.push_back(item);
  }
  void literal(std::size_t offset) { frmt_add_literal(items_, offset); }
  void sign() { position(FRMT_SIGN, false); }
  // The index stays right while parsing goes on, because items are only appended at the end.
  void repeat_mark(frmt_type type, bool hidden) {
    position(type, hidden);
    repeat_at_ = items_.size() - 1;
  }
  bool has_repeat() const { return repeat_at_ != kNone; }
  std::vector<frmt_item>& items() { return items_; }
  std::size_t repeat_at() const { return repeat_at_; }
  void set_repeat_at(std::size_t at) { repeat_at_ = at; }

  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

 private:
  std::vector<frmt_item> items_;
  std::size_t repeat_at_ = kNone;
};

void count(frmt_array& array) {
  array.len_fmt = 0;
  array.len_asis = 0;
  for (const frmt_item& item : array.items) {
    // A sign item uses up no input character, so it is not counted; frmt_walk_size adds room for
    // it when the value is negative.
    if (item.type == FRMT_NUM || item.type == FRMT_SYM) ++array.len_fmt;
    if (item.type == FRMT_PATT) array.len_asis += item.length;
  }
}

// Splits the list at its repeated position into left part, repeat and right part.
void split(ItemList& list, frmt_mask& mask) {
  auto& items = list.items();
  // Without a repeated position the whole list goes to the left part and mask.repeat keeps
  // FRMT_EMPTY. "n2-c*" gives a left part of two digits and the dash, and an empty right part. The
  // repeat is in neither count, since repeat_count derives its number from the input's length.
  const std::size_t at = list.has_repeat() ? list.repeat_at() : items.size();
  mask.left.items.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(at));
  if (at < items.size()) {
    mask.repeat = items[at];
    mask.right.items.assign(items.begin() + static_cast<std::ptrdiff_t>(at) + 1, items.end());
  }
  count(mask.left);
  count(mask.right);
}

// Item offsets and lengths have 16 bits, so offsets in a longer text would be cut off in
// frmt_add_literal.
bool too_long(std::string_view text) { return text.size() > std::numeric_limits<uint16_t>::max(); }

// An escaped digit matters right after a position: "n5" is five positions, "n\5" one position and
// the literal 5. Zero needs no escape, as "n0" already reads as a position and a literal 0.
bool string_escapable(char c) {
  return c == 'c' || c == 'n' || c == '*' || c == '#' || c == '\\' || (c >= '1' && c <= '9');
}

bool int_escapable(char c) { return c == '0' || c == '\\' || c == '^' || c == '*' || c == '-'; }

}  // namespace

void frmt_add_literal(std::vector<frmt_item>& items, std::size_t offset) {
  // In "a\*b" the star starts a new item, because the backslash lies between it and "a"; "b" then
  // joins the star.
  if (!items.empty() && items.back().type == FRMT_PATT &&
      items.back().offset + items.back().length == offset) {
    ++items.back().length;
    return;
  }
  frmt_item item;
  item.type = FRMT_PATT;
  item.offset = static_cast<uint16_t>(offset);
  item.length = 1;
  items.push_back(item);
}

zuk::Result<frmt_mask_ptr> frmt_parse_string(std::string_view text) {
  if (too_long(text)) return kInvalidMask;
  auto mask = std::make_shared<frmt_mask>();
  mask->type = TML_VAR_STRING;
  mask->text = text;
  ItemList list;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == 'c' || c == 'n') {
      const frmt_type type = c == 'n' ? FRMT_NUM : FRMT_SYM;
      ++i;
      bool hidden = false;
      if (i < text.size() && text[i] == '#') {
        hidden = true;
        ++i;
      }
      // The count is a single digit: "n12" is one position followed by the literal 2.
      if (i < text.size() && text[i] >= '1' && text[i] <= '9') {
        for (int n = text[i] - '0'; n > 0; --n) list.position(type, hidden);
        ++i;
      } else if (i < text.size() && text[i] == '*') {
        // repeat_count gives the characters beyond the fixed positions to one repeat; with two,
        // their division would be undecided.
        if (list.has_repeat()) return kInvalidMask;  // one repeated position per mask
        list.repeat_mark(type, hidden);
        ++i;
      } else {
        list.position(type, hidden);
      }
    } else if (c == '\\') {
      if (i + 1 >= text.size() || !string_escapable(text[i + 1])) return kInvalidMask;
      list.literal(i + 1);
      i += 2;
    } else {
      if (c == '*' && i == 0) return kInvalidMask;  // a repeat of nothing
      list.literal(i);
      ++i;
    }
  }
  if (list.has_repeat()) {
    const frmt_type repeated = list.items()[list.repeat_at()].type;
    const frmt_type other = repeated == FRMT_NUM ? FRMT_SYM : FRMT_NUM;
    const auto& items = list.items();
    // "c*n2" conflicts, "n2c*" does not. MaskWalk::run refuses such a mask only in input mode.
    mask->input_conflict = std::any_of(items.begin() + static_cast<std::ptrdiff_t>(list.repeat_at()) + 1,
                                       items.end(), [&](const frmt_item& item) { return item.type == other; });
  }
  split(list, *mask);
  return frmt_mask_ptr(std::move(mask));
}

zuk::Result<frmt_mask_ptr> frmt_parse_int(std::string_view text) {
  if (too_long(text)) return kInvalidMask;
  auto mask = std::make_shared<frmt_mask>();
  mask->type = TML_VAR_INT;
  mask->text = text;
  ItemList list;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '^') {
    mask->reversed = true;
    ++i;
  }
  // The caret must come first: in "-^0" it is a literal. The sign item is added below even without
  // "-", so that a negative value meets an error in MaskWalk::sign.
  if (i < text.size() && text[i] == '-') {
    mask->sign_allowed = true;
    ++i;
  }
  bool digits = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '0' || c == '*') {
      // The sign goes right before the first digit position.
      if (!digits) list.sign();
      digits = true;
      if (c == '0') {
        list.position(FRMT_NUM, false);
      } else {
        if (list.has_repeat()) return kInvalidMask;
        list.repeat_mark(FRMT_NUM, false);
      }
    } else if (c == '-') {
      return kInvalidMask;
    } else if (c == '\\') {
      if (i + 1 >= text.size() || !int_escapable(text[i + 1])) return kInvalidMask;
      list.literal(++i);
    } else {
      list.literal(i);
    }
  }
  // Without a digit position there is no sign item, so a minus would have no place.
  if (mask->sign_allowed && !digits) return kInvalidMask;

  if (mask->reversed) {
    // Applied from the right: the walk runs over the reversed text with the
    // items in reverse order.
    auto& items = list.items();
    std::reverse(items.begin(), items.end());
    // In "^-*.00" the repeat moves from index 1 to 5 - 1 - 1 = 3, and 12345 formats as 123.45.
    // Without a repeat the index must stay kNone, which the subtraction would turn into a false
    // position.
    if (list.has_repeat()) list.set_repeat_at(items.size() - 1 - list.repeat_at());
  }
  if (list.has_repeat()) {
    // In walking order, a digit position after the repeated one only makes
    // sense when one also comes before it.
    const auto& items = list.items();
    const auto is_digit = [](const frmt_item& item) { return item.type == FRMT_NUM; };
    const auto at = items.begin() + static_cast<std::ptrdiff_t>(list.repeat_at());
    // "*0" and "^0*" fail here, "0*0" and "^*0" pass. The check must follow the reversal, which
    // decides what comes before the repeat.
    if (std::any_of(at + 1, items.end(), is_digit) && std::none_of(items.begin(), at, is_digit))
      return kInvalidMask;
  }
  split(list, *mask);
  return frmt_mask_ptr(std::move(mask));
}
