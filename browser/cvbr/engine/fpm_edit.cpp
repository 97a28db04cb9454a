// Multi-tap editing of the raw text (input_buf) with the class of each
// position (input_char) as the input's format gives it, and the text shown
// (buf).
#include "browser/cvbr/engine/fpm_edit.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "browser/cvbr/engine/fpm_keymate.h"
#include "browser/rnm/rnm_focus.h"
#include "varlib/formatter.h"
#include "varlib/formatter_defaults.h"

namespace {

// The buffers hold a terminator.
constexpr int kBufLimit = static_cast<int>(FPM_BUF_SIZE) - 1;

tml_variable_type edit_type(const fpm_cx* f) {
  return f->type == TML_VAR_INT || f->type == TML_VAR_DATE ? static_cast<tml_variable_type>(f->type)
                                                           : TML_VAR_STRING;
}

const char* edit_format(const fpm_cx* f) {
  return !f->format.empty() ? f->format.c_str() : VarlibDefaultFormatter(edit_type(f));
}

int text_length(const fpm_cx* f) {
  return static_cast<int>(std::strlen(f->input_buf));
}

// The formatter's hint for what follows `text`, with the formatted text in
// `out`; FRMT_INT_OVERFLOW; or -32205.
int format_text(const fpm_cx* f, const char* text, std::string* out) {
  const tml_variable_type type = edit_type(f);
  const char* format = edit_format(f);
  const int size = VarlibFormatStringSize(text, type, format);
  if (size < 0) return FPM_ERR_FORMAT;
  std::vector<char> formatted(static_cast<std::size_t>(size) + 1, '\0');
  // A pending character shows in clear until it is accepted.
  const int hint = VarlibFormatString(formatted.data(), text, type, format, f->blink_count > 0 ? 1 : 0, 0);
  if (hint < 0) return FPM_ERR_FORMAT;
  if (hint != FRMT_INT_OVERFLOW) *out = formatted.data();
  return hint;
}

// The move takes in the terminator: deleting at 2 from a text of 5 shifts indexes 3 to 5. The
// classes reach one position past the text, so that whole array is shifted.
void remove_at(fpm_cx* f, int at) {
  const int len = text_length(f);
  if (at < 0 || at >= len) return;
  std::memmove(f->input_buf + at, f->input_buf + at + 1, static_cast<std::size_t>(len - at));
  std::memmove(f->input_char + at, f->input_char + at + 1, FPM_BUF_SIZE - 1 - static_cast<std::size_t>(at));
  f->input_char[FPM_BUF_SIZE - 1] = 0;
}

// The sign does not use up the size: a size of 4 admits "-1234". The cap leaves room for the
// terminator.
int length_limit(const fpm_cx* f) {
  const int size = f->input != nullptr ? f->input->size : 0;
  int limit = size > 0 ? size : FPM_DEFAULT_LIMIT;
  if (f->sign && f->input_buf[0] == '-') ++limit;
  return std::min(limit, kBufLimit);
}

// The pending character is kept and the cursor moves past it.
int accept_pending(fpm_cx* f, int limit) {
  f->blink_count = 0;
  if (f->input_char[f->pos] != FPM_CHAR_END && f->pos < limit && f->pos < text_length(f)) ++f->pos;
  return fill_buffers(f, 0);
}

// The raw text holds no digit (empty, or only a number's sign).
bool no_digit_yet(const fpm_cx* f) {
  return std::none_of(f->input_buf, f->input_buf + text_length(f), [](char ch) { return ch >= '0' && ch <= '9'; });
}

int enter_directly(fpm_cx* f, char c, int phone_like) {
  return input_simple(f, FPM_KEY_DIRECT | static_cast<unsigned char>(c), phone_like);
}

}  // namespace

// Rebuilds the shown text from the raw text and refreshes the class of the position after it,
// which input_simple consults to accept or refuse the next key, so an edit of the raw text must
// end here. An integer too large loses characters from its end until it fits: 2147483648 becomes
// 214748364.
int fill_buffers(fpm_cx* f, int blink, bool cursor) {
  std::string shown;
  int hint = format_text(f, f->input_buf, &shown);
  // Too long for the format (an integer beyond 32 bits): the last character
  // goes.
  while (hint == FRMT_INT_OVERFLOW && text_length(f) > 0) {
    remove_at(f, text_length(f) - 1);
    f->pos = std::min(f->pos, text_length(f));
    f->blink_count = 0;
    hint = format_text(f, f->input_buf, &shown);
  }
  if (hint < 0 || hint == FRMT_INT_OVERFLOW) return FPM_ERR_FORMAT;
  const int len = text_length(f);
  if (len < kBufLimit) f->input_char[len] = static_cast<uint8_t>(hint);

  if (cursor && f->input != nullptr && f->input->type == INP_TEXT && f->blink_count == 0) {
    f->cursor_blank = blink != 0 ? static_cast<uint8_t>(f->cursor_blank ^ 1) : 0;
    // The cursor goes into a copy that is formatted in its own right, so the raw text does not
    // receive the mark.
    std::string with_cursor = f->input_buf;
    const char mark = f->cursor_blank != 0 ? ' ' : '_';
    if (f->pos < len)
      with_cursor[static_cast<std::size_t>(f->pos)] = mark;
    else if (f->pos < kBufLimit)
      with_cursor.push_back(mark);
    // Where the format has no room for the cursor the text shows without it.
    std::string shown_cursor;
    const int rc = format_text(f, with_cursor.c_str(), &shown_cursor);
    if (rc >= 0 && rc != FRMT_INT_OVERFLOW) shown = shown_cursor;
  }
  const std::size_t n = std::min(shown.size(), FPM_BUF_SIZE - 1);
  std::memcpy(f->buf, shown.data(), n);
  f->buf[n] = '\0';
  return 0;
}

// Leaves modified as it is, and refills at once so that the first position has a class again after
// the wipe.
int fpm_clear_field(fpm_cx* f) {
  std::memset(f->buf, 0, sizeof f->buf);
  std::memset(f->input_buf, 0, sizeof f->input_buf);
  std::memset(f->input_char, 0, sizeof f->input_char);
  f->pos = 0;
  f->blink_count = 0;
  return fill_buffers(f, 0);
}

// Adds or removes the minus and moves the cursor along with the text, so it stays at the same
// character: "12" with pos 2 becomes "-12" with pos 3. Empty text takes no sign.
int input_changesign(fpm_cx* f) {
  const int len = text_length(f);
  if (len == 0) return 0;
  if (f->input_buf[0] == '-') {
    remove_at(f, 0);
    if (f->pos > 0) --f->pos;
  } else {
    if (len >= kBufLimit) return 0;
    std::memmove(f->input_buf + 1, f->input_buf, static_cast<std::size_t>(len) + 1);
    std::memmove(f->input_char + 1, f->input_char, FPM_BUF_SIZE - 1);
    f->input_buf[0] = '-';
    f->input_char[0] = FPM_CHAR_DIGIT;
    ++f->pos;
  }
  f->modified = 1;
  return fill_buffers(f, 0);
}

// A pending character sits at pos itself, since the cursor has not moved past it; an accepted one
// sits just before.
int delete_last(fpm_cx* f) {
  if (f->blink_count > 0) {
    remove_at(f, f->pos);
    f->blink_count = 0;
  } else if (f->pos > 0) {
    remove_at(f, f->pos - 1);
    --f->pos;
  }
  // Deleting the 5 of "-5" would leave a bare sign, so the field is emptied instead.
  if (f->sign && std::strcmp(f->input_buf, "-") == 0) return fpm_clear_field(f);
  return fill_buffers(f, 0);
}

// Handles ticks first, then command keys, then a pending character, and only then types something
// new. A key that does not fit the position is dropped with 0, so a negative result means the
// formatting failed.
int input_simple(fpm_cx* f, int key, int phone_like) {
  if ((key & FPM_KEY_IGNORE) != 0) return 0;
  const bool direct = (key & FPM_KEY_DIRECT) != 0;
  const bool tick = (key & FPM_KEY_TICK) != 0;
  const int k = key & 0xFF;
  const bool digit_key = k >= '0' && k <= '9';
  const int limit = length_limit(f);
  // Saved before key_prev is overwritten, because the multi-tap test below compares the two
  // presses. Ticks leave key_prev alone, so they do not break a series.
  const int prev = f->key_prev;
  if (k >= 1 && !tick) f->key_prev = k;

  if (tick) {
    if (edit_type(f) != TML_VAR_STRING || f->blink_count == 0) return 0;
    // A press sets the count to 1, so the third tick without another press accepts the character.
    if (++f->blink_count >= 4) return accept_pending(f, limit);
    return 0;
  }

  // A pre-filled date is typed afresh.
  if (f->type == TML_VAR_DATE && f->modified == 0 && (digit_key || direct)) {
    // Set before the wipe, which does not touch it, so later digits add to the date instead of
    // clearing it again.
    f->modified = 1;
    if (const int rc = fpm_clear_field(f); rc < 0) return rc;
  }

  if (!direct) {
    if (k == '.' && f->sign) return input_changesign(f);
    if (k == FPM_KEY_CORRECT) {
      f->modified = 1;
      return delete_last(f);
    }
    if (k == FPM_KEY_00) {
      if (f->sign) return input_changesign(f);
      // Takes the ordinary path twice, so the length limit and the rule on leading zeros apply to
      // each zero: "5" becomes "500" if the size allows, and an empty integer stays empty.
      if (const int rc = enter_directly(f, '0', phone_like); rc < 0) return rc;
      return enter_directly(f, '0', phone_like);
    }
    if (k == FPM_KEY_CLEAR) return fpm_clear_field(f);
  }

  if (f->input_char[f->pos] == 0) {
    if (const int rc = fill_buffers(f, 0); rc < 0) return rc;
  }
  if (f->blink_count > 0 && f->input_char[f->pos] == FPM_CHAR_LETTER) {
    const char pending = f->input_buf[f->pos];
    // The same key again replaces the pending character in place and restarts its count; anything
    // else accepts it first and is then typed at the next position.
    if (!direct && k == prev && f->lang_table != nullptr &&
        input_match_character(*f->lang_table, pending, k)) {
      f->input_buf[f->pos] = input_next_character_text(*f->lang_table, pending, k);
      f->blink_count = 1;
      return fill_buffers(f, 0);
    }
    if (const int rc = accept_pending(f, limit); rc < 0) return rc;
  }

  if (k == '-' && f->sign) return input_changesign(f);
  // Read only now, since accepting a pending character moves pos and refreshes the classes.
  const uint8_t cls = f->input_char[f->pos];
  if (cls == FPM_CHAR_END || f->pos >= limit) return 0;
  char c = 0;
  if (direct) {
    c = static_cast<char>(k);
  } else {
    const std::string* chars = f->lang_table != nullptr ? fpm_key_chars(*f->lang_table, k) : nullptr;
    if (chars != nullptr && !chars->empty())
      c = (*chars)[0];
    else if (digit_key)
      c = static_cast<char>(k);
  }
  if (c == 0) return 0;
  if (!(c >= '0' && c <= '9') && cls != FPM_CHAR_LETTER) return 0;
  // Zeros typed first are no digits of a number: an amount typed as 0, 0, 5
  // reads 0.05, not as the keys typed.
  if (c == '0' && f->type == TML_VAR_INT && no_digit_yet(f)) return 0;

  // In the middle of the text the character overwrites and the tail stays. At the end a new
  // terminator is needed, which fits because limit is at most 127.
  const bool at_end = f->pos >= text_length(f);
  f->input_buf[f->pos] = c;
  if (at_end) f->input_buf[f->pos + 1] = '\0';
  f->modified = 1;
  // Staying on the position leaves the character open to further presses; otherwise it is final at
  // once.
  if (cls == FPM_CHAR_LETTER && phone_like != 0 && !direct)
    f->blink_count = 1;
  else
    ++f->pos;
  return fill_buffers(f, 0);
}
