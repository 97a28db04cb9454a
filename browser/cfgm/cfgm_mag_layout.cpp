/*
 * Converts the rows of the four magnetic-card tables to fixed-size records and back, at the
 * offsets the header states. A serializer and its deserializer use the same offsets, so a change
 * to one side needs the same change to the other. Values are not checked on either side: a text
 * that is too long is cut, and numbers pass as they are. No state is kept between calls.
 */
#include "browser/cfgm/cfgm_mag_layout.h"

#include <algorithm>
#include <cstring>

#include "utils/common/byte_order.h"

namespace {

// A text field of `size` bytes, ending at its first 0 or at its end.
std::string mag_layout_text(std::span<const uint8_t> r, std::size_t at, std::size_t size) {
  // The search for the 0 stops at `size`, so a pan of twenty digits, which has no 0 after it, does
  // not run on into the byte fields behind it.
  const auto* begin = reinterpret_cast<const char*>(r.data() + at);
  return {begin, strnlen(begin, size)};
}

// At most `room` characters of `text`; the cleared record holds the 0.
void mag_layout_put_text(std::span<uint8_t> r, std::size_t at, const std::string& text, std::size_t room) {
  // No 0 is written here. Callers must clear the record first, and pass one less than the field
  // size where the text has to end in a 0.
  std::memcpy(r.data() + at, text.data(), std::min(text.size(), room));
}

int16_t mag_layout_i16(std::span<const uint8_t> r, std::size_t at) {
  return static_cast<int16_t>(zuk::le::read16(r, at));
}

}  // namespace

void cfgm_iin_serialize(const iin_row& row, std::span<uint8_t, CFGM_IIN_RECORD> out) {
  // Clearing first gives the three padding bytes after `active` a fixed value.
  std::fill(out.begin(), out.end(), uint8_t{0});
  // The cast keeps the bits of a negative key: -2 is written as 0xFFFE, and mag_layout_i16 turns
  // it back into -2.
  zuk::le::write16(out, CFGM_IIN_KEY_AT, static_cast<uint16_t>(row.key));
  zuk::le::write16(out, CFGM_IIN_TTL_KEY_AT, static_cast<uint16_t>(row.ttlKey));
  zuk::le::write32(out, CFGM_IIN_EXPIRY_AT, row.rangeExpiry);
  zuk::le::write16(out, CFGM_IIN_SCHEME_KEY_AT, static_cast<uint16_t>(row.cardSchemeKey));
  // The bounds are bare digits with no 0 after them, and both fill their nineteen bytes.
  std::memcpy(out.data() + CFGM_IIN_MIN_AT, row.rangeMin.data(), CFGM_IIN_DIGITS);
  std::memcpy(out.data() + CFGM_IIN_MAX_AT, row.rangeMax.data(), CFGM_IIN_DIGITS);
  out[CFGM_IIN_ACTIVE_AT] = row.active;
}

iin_row cfgm_iin_deserialize(std::span<const uint8_t, CFGM_IIN_RECORD> in) {
  iin_row row;
  row.key = mag_layout_i16(in, CFGM_IIN_KEY_AT);
  row.ttlKey = mag_layout_i16(in, CFGM_IIN_TTL_KEY_AT);
  row.rangeExpiry = zuk::le::read32(in, CFGM_IIN_EXPIRY_AT);
  row.cardSchemeKey = mag_layout_i16(in, CFGM_IIN_SCHEME_KEY_AT);
  std::memcpy(row.rangeMin.data(), in.data() + CFGM_IIN_MIN_AT, CFGM_IIN_DIGITS);
  std::memcpy(row.rangeMax.data(), in.data() + CFGM_IIN_MAX_AT, CFGM_IIN_DIGITS);
  row.active = in[CFGM_IIN_ACTIVE_AT];
  return row;
}

void cfgm_ttl_serialize(const ttl_row& row, std::span<uint8_t, CFGM_TTL_RECORD> out) {
  std::fill(out.begin(), out.end(), uint8_t{0});
  zuk::le::write16(out, CFGM_TTL_KEY_AT, static_cast<uint16_t>(row.key));
  // A name keeps at most 32 characters, so its last byte stays 0, while pan may use all twenty of
  // its bytes.
  mag_layout_put_text(out, CFGM_TTL_NAME_AT, row.name, CFGM_TTL_NAME_SIZE - 1);
  mag_layout_put_text(out, CFGM_TTL_PAN_AT, row.pan, CFGM_TTL_PAN_SIZE);
  // The index picks both the offset and the member: 1 is TTL_EDP, which lies at 55 + 1 = 56 and
  // belongs to row.edp. The enum and CFGM_TTL_BYTE_FIELDS must therefore keep the same order.
  for (uint8_t i = 0; i < TTL_BYTE_COUNT; ++i)
    out[cfgm_ttl_at(static_cast<cfgm_ttl_byte>(i))] = row.*CFGM_TTL_BYTE_FIELDS[i];
}

ttl_row cfgm_ttl_deserialize(std::span<const uint8_t, CFGM_TTL_RECORD> in) {
  ttl_row row;
  row.key = mag_layout_i16(in, CFGM_TTL_KEY_AT);
  row.name = mag_layout_text(in, CFGM_TTL_NAME_AT, CFGM_TTL_NAME_SIZE);
  row.pan = mag_layout_text(in, CFGM_TTL_PAN_AT, CFGM_TTL_PAN_SIZE);
  for (uint8_t i = 0; i < TTL_BYTE_COUNT; ++i)
    row.*CFGM_TTL_BYTE_FIELDS[i] = in[cfgm_ttl_at(static_cast<cfgm_ttl_byte>(i))];
  return row;
}

void cfgm_card_scheme_serialize(const card_scheme_row& row, std::span<uint8_t, CFGM_CARD_SCHEME_RECORD> out) {
  std::fill(out.begin(), out.end(), uint8_t{0});
  zuk::le::write16(out, CFGM_SCHEME_KEY_AT, static_cast<uint16_t>(row.key));
  // The flags take two bytes each and are written as 1 or 0; reading takes any value but 0 as
  // true.
  zuk::le::write16(out, CFGM_SCHEME_ACTIVE_AT, row.active ? 1 : 0);
  zuk::le::write32(out, CFGM_SCHEME_FLOOR_AT, row.floor_limit);
  zuk::le::write16(out, CFGM_SCHEME_KEY_ALLOWED_AT, row.key_allowed ? 1 : 0);
  mag_layout_put_text(out, CFGM_SCHEME_NAME_AT, row.name, CFGM_SCHEME_NAME_SIZE - 1);
}

card_scheme_row cfgm_card_scheme_deserialize(std::span<const uint8_t, CFGM_CARD_SCHEME_RECORD> in) {
  card_scheme_row row;
  row.key = mag_layout_i16(in, CFGM_SCHEME_KEY_AT);
  row.active = mag_layout_i16(in, CFGM_SCHEME_ACTIVE_AT) != 0;
  row.floor_limit = zuk::le::read32(in, CFGM_SCHEME_FLOOR_AT);
  row.key_allowed = mag_layout_i16(in, CFGM_SCHEME_KEY_ALLOWED_AT) != 0;
  row.name = mag_layout_text(in, CFGM_SCHEME_NAME_AT, CFGM_SCHEME_NAME_SIZE);
  return row;
}

void cfgm_verdict_serialize(const verdict_row& row, std::span<uint8_t, CFGM_VERDICT_RECORD> out) {
  // The two numbers fill all eight bytes, so there is nothing to clear first.
  zuk::le::write32(out, 0, row.check);
  zuk::le::write32(out, 4, row.verdict);
}

verdict_row cfgm_verdict_deserialize(std::span<const uint8_t, CFGM_VERDICT_RECORD> in) {
  return {zuk::le::read32(in, 0), zuk::le::read32(in, 4)};
}
