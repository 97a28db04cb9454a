// Attribute values: strings, numbers, lengths and multi-byte integers.
#include <cstring>
#include <string_view>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/bxml_trace.h"

namespace {

// The characters of an inline string that the terminal's fonts show
// differently: a no-break space is a plain space, and 0x80 is drawn as 0x1F.
uint8_t parse_char(uint8_t c) {
  if (c == 0xA0) return ' ';
  if (c == 0x80) return 0x1F;
  return c;
}

// An unsigned decimal number that must fill the whole text; false when the
// text is empty, holds anything but digits, or exceeds `max`.
bool parse_decimal(std::string_view text, uint32_t max, uint32_t* out) {
  if (text.empty()) return false;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > max) return false;
  }
  *out = static_cast<uint32_t>(value);
  return true;
}

// Steps over the attribute start byte before its value.
bool step_over_attr_start(tml_parser_state* ps) {
  if (ps->p >= ps->limit) return false;
  ++ps->p;
  return true;
}

}  // namespace

namespace {

// The string value at ps->p: its text and, for an inline one (in the
// document) or against a limit, its length. The text's end is found with one memchr.
int take_string_value(tml_parser_state* ps, const char** var, std::size_t len, std::size_t* size, bool* in_line) {
  if (*var != nullptr) return BXML_FAIL(BXML_ERR_ATTR_REDEFINED);
  if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  const uint8_t b = *ps->p;
  const char* text = nullptr;
  uint8_t* next = nullptr;
  std::size_t n = 0;
  if (const char* value = bxml_value_entry(*get_dictionary(), b); value != nullptr) {
    text = value;
    // Its length matters only against a limit: nothing is rewritten in it.
    n = len != 0 ? std::strlen(value) : 0;
    next = ps->p + 1;
    *in_line = false;
  } else if (b == BXML_STR_I) {
    uint8_t* const start = ps->p + 1;
    const void* zero = std::memchr(start, 0, static_cast<std::size_t>(ps->limit - start));
    if (zero == nullptr) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
    text = reinterpret_cast<const char*>(start);
    n = static_cast<std::size_t>(static_cast<const uint8_t*>(zero) - start);
    next = start + n + 1;
    *in_line = true;
  } else {
    return BXML_FAIL(BXML_ERR_GET_STRING);
  }
  if (len != 0 && n > len) return BXML_FAIL(BXML_ERR_STRING_TOO_LONG);
  *var = text;
  *size = n;
  ps->p = next;
  return 0;
}

// Rewrites the characters parse_char changes; both have the top bit set,
// so eight bytes at a time without it are passed over.
void rewrite_shown_chars(uint8_t* text, std::size_t n) {
  constexpr uint64_t kTopBits = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, sizeof word);
    if ((word & kTopBits) == 0) continue;
    for (std::size_t k = i; k < i + 8; ++k) text[k] = parse_char(text[k]);
  }
  for (; i < n; ++i) text[i] = parse_char(text[i]);
}

}  // namespace

// The whole parse_string_simple and parse_string, for what their inline
// common case hands over.
int bxml_detail::parse_string_simple(tml_parser_state* ps, const char** var, std::size_t len) {
  std::size_t n = 0;
  bool in_line = false;
  return take_string_value(ps, var, len, &n, &in_line);
}

int bxml_detail::parse_string(tml_parser_state* ps, const char** var, std::size_t len) {
  std::size_t n = 0;
  bool in_line = false;
  if (const int rc = take_string_value(ps, var, len, &n, &in_line); rc != 0) return BXML_FAIL(rc);
  // Dictionary strings hold none of the changed characters; only an inline
  // string, which lives in the document, is rewritten.
  if (in_line) rewrite_shown_chars(reinterpret_cast<uint8_t*>(const_cast<char*>(*var)), n);
  return 0;
}

int parse_int(tml_parser_state* ps, uint32_t* val) {
  if (!step_over_attr_start(ps)) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  const char* text = nullptr;
  if (const int rc = parse_string(ps, &text, 0); rc != 0) return BXML_FAIL(rc);
  if (!parse_decimal(text, UINT32_MAX, val)) return BXML_FAIL(BXML_ERR_GET_INT);
  return 0;
}

int parse_length(tml_parser_state* ps, uint16_t* length, int pat) {
  if (!step_over_attr_start(ps)) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  const char* text = nullptr;
  if (const int rc = parse_string(ps, &text, 0); rc != 0) return BXML_FAIL(rc);
  if (*text == '\0') return BXML_FAIL(BXML_ERR_GET_INT);
  if (const int rc = parse_length_str(text, length, pat); rc != 0) return BXML_FAIL(rc);
  return 0;
}

int parse_length_str(const char* str, uint16_t* len, int pat_mask) {
  const std::string_view text(str != nullptr ? str : "");
  if ((pat_mask & BXML_LEN_AUTO) != 0 && text == "auto") {
    *len = BXML_LENGTH_AUTO;
    return 0;
  }
  const std::size_t digits = text.find_first_not_of("0123456789");
  const std::string_view number = text.substr(0, digits);
  const std::string_view unit = digits == std::string_view::npos ? std::string_view{} : text.substr(digits);
  uint32_t n = 0;
  if (!parse_decimal(number, BXML_LENGTH_VALUE, &n)) return BXML_FAIL(BXML_ERR_LENGTH);
  const auto value = static_cast<uint16_t>(n);
  if (unit.empty() && (pat_mask & BXML_LEN_PLAIN) != 0) {
    *len = value;
  } else if (unit == "px" && (pat_mask & BXML_LEN_PX) != 0) {
    *len = value;
  } else if (unit == "%" && (pat_mask & BXML_LEN_PERCENT) != 0) {
    *len = value | BXML_LENGTH_PERCENT;
  } else if (unit == "*" && (pat_mask & BXML_LEN_SHARE) != 0) {
    *len = value | BXML_LENGTH_SHARE;
  } else {
    return BXML_FAIL(BXML_ERR_LENGTH);
  }
  return 0;
}

int parse_uintvar(tml_parser_state* ps, uint32_t* pval) {
  uint32_t value = 0;
  for (uint8_t* at = ps->p; at < ps->limit; ++at) {
    // A 33rd bit is refused rather than dropped.
    if (value > (UINT32_MAX >> 7)) return BXML_FAIL(BXML_ERR_GET_INT);
    value = (value << 7) | (*at & 0x7F);
    if ((*at & 0x80) == 0) {
      *pval = value;
      ps->p = at + 1;
      return 0;
    }
  }
  return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
}
