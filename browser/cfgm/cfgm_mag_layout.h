// The records of the magnetic-card tables as the configuration manager
// writes them and the magnetic-stripe parser reads them: IIN ranges "mib",
// track layouts "mtb", card schemes "mcb" and risk verdicts "mrb". Each
// layout is stated here once; numbers are little-endian, unused bytes 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline constexpr std::size_t CFGM_IIN_DIGITS = 19;

// "mib", 52 bytes: key 0, ttlKey 2, rangeExpiry 4, cardSchemeKey 8,
// rangeMin 10, rangeMax 29, active 48, padding to 52.
inline constexpr uint32_t CFGM_IIN_RECORD = 52;
inline constexpr int16_t CFGM_IIN_KEY_AT = 0;
inline constexpr int16_t CFGM_IIN_TTL_KEY_AT = 2;
inline constexpr int16_t CFGM_IIN_EXPIRY_AT = 4;
inline constexpr int16_t CFGM_IIN_SCHEME_KEY_AT = 8;
inline constexpr int16_t CFGM_IIN_MIN_AT = 10;
inline constexpr int16_t CFGM_IIN_MAX_AT = CFGM_IIN_MIN_AT + CFGM_IIN_DIGITS;
inline constexpr int16_t CFGM_IIN_ACTIVE_AT = CFGM_IIN_MAX_AT + CFGM_IIN_DIGITS;
static_assert(CFGM_IIN_ACTIVE_AT == 48 && CFGM_IIN_ACTIVE_AT + 1 + 3 == CFGM_IIN_RECORD);

struct iin_row {
  int16_t key = 0;
  int16_t ttlKey = 0;
  uint32_t rangeExpiry = 0;  // seconds since 1970, 0: none
  int16_t cardSchemeKey = 0;
  std::array<char, CFGM_IIN_DIGITS> rangeMin{};
  std::array<char, CFGM_IIN_DIGITS> rangeMax{};
  uint8_t active = 0;
};

void cfgm_iin_serialize(const iin_row& row, std::span<uint8_t, CFGM_IIN_RECORD> out);
iin_row cfgm_iin_deserialize(std::span<const uint8_t, CFGM_IIN_RECORD> in);

// "mtb", 78 bytes: key 0, name 2 (32 characters and a 0), pan 35 (the
// allowed PAN lengths as two-digit pairs; twenty digits leave no 0), then
// one byte each in the order of cfgm_ttl_byte from 55, padding to 78.
inline constexpr uint32_t CFGM_TTL_RECORD = 78;
inline constexpr int16_t CFGM_TTL_KEY_AT = 0;
inline constexpr int16_t CFGM_TTL_NAME_AT = 2;
inline constexpr std::size_t CFGM_TTL_NAME_SIZE = 33;
inline constexpr int16_t CFGM_TTL_PAN_AT = CFGM_TTL_NAME_AT + CFGM_TTL_NAME_SIZE;
inline constexpr std::size_t CFGM_TTL_PAN_SIZE = 20;
inline constexpr int16_t CFGM_TTL_BYTES_AT = CFGM_TTL_PAN_AT + CFGM_TTL_PAN_SIZE;

// The one-byte fields: positions (...p) and lengths (...l) count from the
// "=" of track 2.
enum cfgm_ttl_byte : uint8_t {
  TTL_LCR, TTL_EDP, TTL_EDF, TTL_SCP, TTL_SDP, TTL_SDF, TTL_INL, TTL_INP, TTL_LCP, TTL_CTP,
  TTL_CSNP, TTL_AAP, TTL_PVVIDP, TTL_PVVP, TTL_PVVL, TTL_CVVP, TTL_CAVP, TTL_T2CCDP, TTL_DDP, TTL_DDL,
  TTL_BYTE_COUNT
};
constexpr int16_t cfgm_ttl_at(cfgm_ttl_byte b) { return static_cast<int16_t>(CFGM_TTL_BYTES_AT + b); }
static_assert(CFGM_TTL_BYTES_AT == 55 && cfgm_ttl_at(TTL_BYTE_COUNT) + 3 == CFGM_TTL_RECORD);

struct ttl_row {
  int16_t key = 0;
  std::string name;
  std::string pan;
  uint8_t lcr = 0, edp = 0, edf = 0, scp = 0, sdp = 0, sdf = 0, inl = 0, inp = 0, lcp = 0;
  uint8_t ctp = 0, csnp = 0, aap = 0, pvvidp = 0, pvvp = 0, pvvl = 0, cvvp = 0, cavp = 0, t2ccdp = 0;
  uint8_t ddp = 0, ddl = 0;
};
// The row's byte fields in the order of cfgm_ttl_byte.
inline constexpr uint8_t ttl_row::*CFGM_TTL_BYTE_FIELDS[TTL_BYTE_COUNT] = {
    &ttl_row::lcr,  &ttl_row::edp,  &ttl_row::edf,  &ttl_row::scp,    &ttl_row::sdp,    &ttl_row::sdf,  &ttl_row::inl,
    &ttl_row::inp,  &ttl_row::lcp,  &ttl_row::ctp,  &ttl_row::csnp,   &ttl_row::aap,    &ttl_row::pvvidp,
    &ttl_row::pvvp, &ttl_row::pvvl, &ttl_row::cvvp, &ttl_row::cavp,   &ttl_row::t2ccdp, &ttl_row::ddp,  &ttl_row::ddl};

// Texts longer than their fields are cut.
void cfgm_ttl_serialize(const ttl_row& row, std::span<uint8_t, CFGM_TTL_RECORD> out);
ttl_row cfgm_ttl_deserialize(std::span<const uint8_t, CFGM_TTL_RECORD> in);

// "mcb", 28 bytes: key 0, active 2 (int16), floorLimit 4, keyAllowed 8
// (int16), name 10 (16 characters and a 0), padding to 28.
inline constexpr uint32_t CFGM_CARD_SCHEME_RECORD = 28;
inline constexpr int16_t CFGM_SCHEME_KEY_AT = 0;
inline constexpr int16_t CFGM_SCHEME_ACTIVE_AT = 2;
inline constexpr int16_t CFGM_SCHEME_FLOOR_AT = 4;
inline constexpr int16_t CFGM_SCHEME_KEY_ALLOWED_AT = 8;
inline constexpr int16_t CFGM_SCHEME_NAME_AT = 10;
inline constexpr std::size_t CFGM_SCHEME_NAME_SIZE = 17;
static_assert(CFGM_SCHEME_NAME_AT + CFGM_SCHEME_NAME_SIZE + 1 == CFGM_CARD_SCHEME_RECORD);

struct card_scheme_row {
  int16_t key = 0;
  bool active = false;
  uint32_t floor_limit = 0;
  bool key_allowed = false;
  std::string name;
};

void cfgm_card_scheme_serialize(const card_scheme_row& row, std::span<uint8_t, CFGM_CARD_SCHEME_RECORD> out);
card_scheme_row cfgm_card_scheme_deserialize(std::span<const uint8_t, CFGM_CARD_SCHEME_RECORD> in);

// "mrb", 8 bytes: check 0, verdict 4.
inline constexpr uint32_t CFGM_VERDICT_RECORD = 8;

struct verdict_row {
  uint32_t check = 0;
  uint32_t verdict = 0;
};

void cfgm_verdict_serialize(const verdict_row& row, std::span<uint8_t, CFGM_VERDICT_RECORD> out);
verdict_row cfgm_verdict_deserialize(std::span<const uint8_t, CFGM_VERDICT_RECORD> in);

// The record of `Size` bytes at `at` of a table's bytes, for the functions
// above.
template <std::size_t Size>
std::span<const uint8_t, Size> cfgm_record_at(std::span<const uint8_t> table, std::size_t at) {
  return table.subspan(at).template first<Size>();
}
