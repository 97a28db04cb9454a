/*
 * Turns attributes and text contents of configuration documents into typed fields of fixed-layout
 * records. A record's table is first made into rows bound to one record by init_attrs; the rows
 * then read the attributes, either one by one through parse_attr, with check_attrs after the last,
 * or as a whole list through cfgm_read_attrs. Beside the rows stand readers of single values,
 * which work from the parser's cursor and detect a repeated attribute by what the caller kept: a
 * text pointer no longer null, or a boolean no longer 255.
 */
#include "browser/cfgm/cfgm_attrs.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/tml_attrs.h"
#include "utils/common/base64.h"
#include "utils/common/hex_codec.h"

namespace {

// The number forms of the field types 3 to 9.
constexpr bxml_int_form kIntForms[] = {
    {1, false, 0, 99},
    {1, true, std::numeric_limits<int8_t>::min(), std::numeric_limits<int8_t>::max()},
    {2, true, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()},
    {4, true, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()},
    {1, false, 0, std::numeric_limits<uint8_t>::max()},
    {2, false, 0, std::numeric_limits<uint16_t>::max()},
    {4, false, 0, std::numeric_limits<uint32_t>::max()},
};

std::optional<bxml_attr> row_of(const attr_parse& a, uint8_t* record) {
  uint8_t* field = record + a.field_offset;
  switch (a.field_type) {
    case CFGM_FIELD_BOOL:
      return bxml_attr::token(a.attribute, field, CFGM_BOOL_CHOICES);
    case CFGM_FIELD_STRING:
      return bxml_attr::field(a.attribute, reinterpret_cast<char*>(field), a.field_size);
    case CFGM_FIELD_POS:
    case CFGM_FIELD_INT8:
    case CFGM_FIELD_INT16:
    case CFGM_FIELD_INT32:
    case CFGM_FIELD_UINT8:
    case CFGM_FIELD_UINT16:
    case CFGM_FIELD_UINT32:
      // The types from CFGM_FIELD_POS on index kIntForms directly, so both must keep the same
      // order: CFGM_FIELD_INT16 (5) takes entry 5 - 3 = 2, the signed two-byte form.
      return bxml_attr::integer(a.attribute, field, kIntForms[a.field_type - CFGM_FIELD_POS]);
    default:
      return std::nullopt;
  }
}

}  // namespace

// The rows point into `record`, which must stay in place until they have been read.
std::vector<bxml_attr> init_attrs(std::span<const attr_parse> attrs, void* record) {
  std::vector<bxml_attr> rows;
  rows.reserve(attrs.size());
  for (const attr_parse& a : attrs) {
    std::optional<bxml_attr> row = row_of(a, static_cast<uint8_t*>(record));
    if (!row) continue;
    rows.push_back(a.required ? std::move(*row).once().required() : std::move(*row).once());
  }
  return rows;
}

int parse_attr(tml_parser_state* ps, std::span<bxml_attr> rows) {
  const int code = get_extended_attr(ps);
  if (code < 0) return BXML_FAIL(code);
  // Set before the row is looked up, so that the parser names the attribute even when it is
  // refused.
  ps->attr_last = static_cast<uint16_t>(code);
  bxml_attr* row = bxml_row_of(rows, static_cast<uint16_t>(code));
  if (row == nullptr) return BXML_FAIL(BXML_ERR_ATTR);
  if (const int rc = row->read(ps); rc != 0) return BXML_FAIL(rc);
  return 0;
}

int check_attrs(tml_parser_state* ps, std::span<const bxml_attr> rows) {
  for (const bxml_attr& row : rows) {
    if (row.missing()) return tml_missing(ps, row.code());
  }
  return 0;
}

int cfgm_read_attrs(tml_parser_state* ps, uint8_t tag, std::span<bxml_attr> rows) {
  return bxml_read_attrs(ps, tag, rows, bxml_others::refused, bxml_codes::extended);
}

// On a range error *str is already set but *num is left as it was.
int parse_num_string(tml_parser_state* ps, const char** str, int64_t* num, bool sign, bool empty_as_zero) {
  if (*str != nullptr) return BXML_FAIL(BXML_ERR_ATTR_REDEFINED);
  // Steps over the attribute start; a byte of the value must follow it before the limit.
  if (ps->p >= ps->limit || ++ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  if (const int rc = parse_string(ps, str, 0); rc != 0) return BXML_FAIL(rc);
  const auto value = bxml_decimal(*str, sign, empty_as_zero);
  const int64_t min = sign ? std::numeric_limits<int32_t>::min() : 0;
  // Both ranges fit the 64-bit value, so 4294967296 is seen as too large instead of wrapping to 0.
  const int64_t max = sign ? std::numeric_limits<int32_t>::max() : std::numeric_limits<uint32_t>::max();
  if (!value || *value < min || *value > max) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
  *num = *value;
  return 0;
}

int read_bool_attr(tml_parser_state* ps, uint8_t* value) {
  if (*value != 255) return BXML_FAIL(BXML_ERR_ATTR_REDEFINED);
  uint8_t token = 0;
  if (const int rc = tml_attr_token(ps, &token); rc != 0) return BXML_FAIL(rc);
  for (const bxml_token_choice& c : CFGM_BOOL_CHOICES) {
    if (c.token == token) {
      *value = static_cast<uint8_t>(c.value);
      return 0;
    }
  }
  return BXML_FAIL(BXML_ERR_ATTR_VALUE);
}

// The field cannot tell "not given" from a given 0, so the duplicate check rests on `str`: keep
// one pointer per field, null at first.
int read_pos_or_len(tml_parser_state* ps, const char** str, uint8_t* field) {
  int64_t value = 0;
  if (const int rc = parse_num_string(ps, str, &value, false, false); rc != 0) return BXML_FAIL(rc);
  if (value > 99) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
  *field = static_cast<uint8_t>(value);
  return 0;
}

int read_base64(tml_parser_state* ps, uint8_t* data, uint8_t* result_len, std::size_t max_len) {
  const char* text = nullptr;
  if (const int rc = parse_string_simple(ps, &text, base64_size(max_len) - 1); rc != 0) return BXML_FAIL(rc);
  const std::string_view b64(text);
  // The text limit alone does not protect `data`: 4 bytes need 8 characters, but 8 characters can
  // hold 6 bytes.
  if (base64_decoded_size(b64) > max_len) return BXML_FAIL(BXML_ERR_SCHEME);
  const int n = base64_decode(b64, {data, max_len});
  if (n < 0 || (result_len == nullptr && static_cast<std::size_t>(n) != max_len)) return BXML_FAIL(BXML_ERR_SCHEME);
  // One byte holds the length, so a caller that asks for it must keep `max_len` within 255.
  if (result_len != nullptr) *result_len = static_cast<uint8_t>(n);
  return 0;
}

int read_elem_base64(tml_parser_state* ps, uint16_t elem, uint8_t* data, uint8_t* result_len,
                     std::size_t max_len) {
  const int code = get_elem(ps);
  if (code < 0) return BXML_FAIL(code);
  if (code != elem) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  const uint8_t tag = tml_take_tag(ps);
  if (tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_ATTR);
  // An element without content has no END token, so this path returns without expecting one.
  if (!tml_has_content(tag)) {
    if (result_len == nullptr) return BXML_FAIL(BXML_ERR_SCHEME);
    *result_len = 0;
    return 0;
  }
  if (const int rc = read_base64(ps, data, result_len, max_len); rc != 0) return BXML_FAIL(rc);
  if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  return 0;
}

// Success is a positive count here, not 0: test for a negative result. "1234" gives the bytes
// 0x34, 0x12 and returns 2.
int read_bcd(tml_parser_state* ps, uint8_t* data, std::size_t max_len) {
  const char* text = nullptr;
  if (const int rc = parse_string_simple(ps, &text, 0); rc != 0) return BXML_FAIL(rc);
  const auto used = bcd_pack_low_first(text, std::span<uint8_t>(data, max_len));
  if (!used) return BXML_FAIL(BXML_ERR_SCHEME);
  return static_cast<int>(*used);
}
