// The walk of a string or integer mask: left part, repeated position, right
// part. Formatting puts each input character at its position and writes the
// literals; unformatting expects the literals at their place and drops them.
#include <algorithm>

#include "utils/common/char_class.h"
#include "varlib/format_engine.h"
#include "varlib/formatter.h"
#include "varlib/varlib_errors.h"

namespace {

using zuk::is_digit;

// An integer's text without its leading "-".
struct Prepared {
  std::string_view digits;
  bool negative = false;
};

Prepared prepare(const frmt_mask& mask, std::string_view input) {
  Prepared p{input, false};
  if (mask.type == TML_VAR_INT && !input.empty() && input.front() == '-') {
    p.digits.remove_prefix(1);
    p.negative = true;
  }
  return p;
}

// Repetitions of the repeated position: the characters beyond the fixed
// positions (and, read back, beyond the literals expected among them).
std::size_t repeat_count(const frmt_mask& mask, std::size_t length, uint8_t mode) {
  if (!mask.has_repeat()) return 0;
  std::size_t fixed = static_cast<std::size_t>(mask.positions());
  if ((mode & FRMT_MODE_FORMAT) == 0 && (mode & FRMT_MODE_SKIP_LITERALS) == 0)
    fixed += static_cast<std::size_t>(mask.literal_chars());
  return length > fixed ? length - fixed : 0;
}

class MaskWalk {
 public:
  MaskWalk(const frmt_mask& mask, std::string_view input, bool negative, uint8_t mode, std::string& out)
      : mask_(mask), in_(input), negative_(negative), mode_(mode), out_(out) {
    // The character typed last: the first one of a reversed text.
    last_ = in_.empty() ? 0 : mask_.reversed ? 0 : in_.size() - 1;
  }

  int run() {
    if (input_mode() && mask_.input_conflict) return VARLIB_ERR_INVALID_FORMATTER;
    if (int rc = items(mask_.left); rc < 0) return rc;
    if (mask_.has_repeat()) {
      for (std::size_t n = repeat_count(mask_, in_.size(), mode_); n > 0; --n) {
        if (int rc = position(mask_.repeat); rc < 0) return rc;
      }
    }
    if (int rc = items(mask_.right); rc < 0) return rc;
    // A negative value needs a place for its sign.
    if (negative_ && !sign_written_) return VARLIB_ERR_INVALID_FORMATTER;
    if (pos_ < in_.size()) {
      // One character beyond a full mask is let through while it is typed.
      if ((mode_ & FRMT_MODE_DONT_VALIDATE_LAST) == 0 || in_.size() - pos_ > 1) return VARLIB_ERR_FORMATTING;
      out_ += in_[pos_++];
    }
    if (hint_ == 0) {
      if (mask_.has_repeat())
        hint_ = mask_.repeat.type == FRMT_NUM ? FRMT_NEXT_DIGIT : FRMT_NEXT_ANY;
      else
        hint_ = FRMT_NEXT_FULL;
    }
    return 0;
  }

  int hint() const { return hint_; }

 private:
  bool input_mode() const { return (mode_ & FRMT_MODE_INPUT) != 0; }
  bool formatting() const { return (mode_ & FRMT_MODE_FORMAT) != 0; }

  int items(const frmt_array& array) {
    for (const frmt_item& item : array.items) {
      int rc = 0;
      if (item.type == FRMT_PATT)
        rc = literal(item);
      else if (item.type == FRMT_SIGN)
        rc = sign();
      else
        rc = position(item);
      if (rc < 0) return rc;
    }
    return 0;
  }

  int position(const frmt_item& item) {
    if (pos_ < in_.size()) {
      const char c = in_[pos_];
      const bool last = pos_ == last_;
      if (item.type == FRMT_NUM && !is_digit(c) && !(last && (mode_ & FRMT_MODE_DONT_VALIDATE_LAST) != 0))
        return VARLIB_ERR_FORMATTING;
      const bool hide = item.hidden && (mode_ & FRMT_MODE_DONT_HIDE) == 0 &&
                        !(last && (mode_ & FRMT_MODE_DONT_HIDE_LAST) != 0);
      out_ += hide ? '*' : c;
      ++pos_;
      return 0;
    }
    if (input_mode()) {
      char placeholder = '-';
      if (item.hidden)
        placeholder = '*';
      else if (item.type == FRMT_NUM && (mode_ & FRMT_MODE_ZERO_PLACEHOLDERS) != 0)
        placeholder = '0';
      out_ += placeholder;
      if (hint_ == 0) hint_ = item.type == FRMT_NUM ? FRMT_NEXT_DIGIT : FRMT_NEXT_ANY;
    }
    return 0;
  }

  int sign() {
    if (!negative_) return 0;
    if (!mask_.sign_allowed) return VARLIB_ERR_INVALID_FORMATTER;
    out_ += '-';
    sign_written_ = true;
    return 0;
  }

  // Literal text runs backwards in a reversed walk.
  char literal_char(const frmt_item& item, std::size_t i) const {
    const std::string_view text = mask_.literal(item);
    return mask_.reversed ? text[text.size() - 1 - i] : text[i];
  }

  int literal(const frmt_item& item) {
    if ((mode_ & FRMT_MODE_SKIP_LITERALS) != 0) return 0;
    if (formatting()) {
      for (std::size_t i = 0; i < item.length; ++i) out_ += literal_char(item, i);
      return 0;
    }
    // Read back: expected at its place; a text that ends here lacks nothing.
    for (std::size_t i = 0; i < item.length && pos_ < in_.size(); ++i, ++pos_) {
      if (in_[pos_] != literal_char(item, i)) return VARLIB_ERR_FORMATTING;
    }
    return 0;
  }

  const frmt_mask& mask_;
  std::string_view in_;
  bool negative_;
  uint8_t mode_;
  std::string& out_;
  std::size_t pos_ = 0;
  std::size_t last_ = 0;
  bool sign_written_ = false;
  int hint_ = 0;
};

}  // namespace

int frmt_walk(const frmt_mask& mask, std::string_view input, uint8_t mode, std::string& out, int* hint) {
  out.clear();
  const Prepared p = prepare(mask, input);
  std::string reversed;
  std::string_view text = p.digits;
  if (mask.reversed) {
    reversed.assign(text.rbegin(), text.rend());
    text = reversed;
  }
  MaskWalk walk(mask, text, p.negative, mode, out);
  if (const int rc = walk.run(); rc < 0) {
    out.clear();
    return rc;
  }
  if (mask.reversed) std::reverse(out.begin(), out.end());
  if (hint != nullptr) *hint = walk.hint();
  return 0;
}

int frmt_walk_size(const frmt_mask& mask, std::string_view input, uint8_t mode) {
  const Prepared p = prepare(mask, input);
  std::size_t size = static_cast<std::size_t>(mask.positions()) + repeat_count(mask, p.digits.size(), mode) + 1;
  if (p.negative) ++size;
  if ((mode & FRMT_MODE_FORMAT) != 0 && (mode & FRMT_MODE_SKIP_LITERALS) == 0)
    size += static_cast<std::size_t>(mask.literal_chars());
  if ((mode & FRMT_MODE_DONT_VALIDATE_LAST) != 0) ++size;
  return static_cast<int>(std::min<std::size_t>(size, INT32_MAX));
}
