// A card read from its magnetic tracks: the fields that the track layout of
// its IIN range places after the "=" of track 2.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "browser/parsers/mag/mag_tables.h"
#include "utils/common/tml_values.h"

inline constexpr std::size_t MAG_PAN_MAX = 19;
inline constexpr std::size_t MAG_NAME_SIZE = 26;
inline constexpr std::size_t MAG_TRACK1_MAX = 79;
inline constexpr std::size_t MAG_TRACK2_MAX = 40;
inline constexpr std::size_t MAG_FIELD_COUNT = 8;

struct mag_card {
  std::string pan;
  std::string name;  // blank-filled to 26 characters when track 1 names one
  uint32_t input_method = 0;
  int16_t scheme_key = 0;
  std::string scheme_name;
  std::string ttl_name;
  tml_datetime expiry{};     // year and month; empty when unread
  tml_datetime effective{};  // likewise
  std::string service_code;
  std::string issue_number;
  std::string language_code;
  std::string discretionary_data;
  // The optional track-2 fields, in the order of mag_field_names.
  std::array<std::string, MAG_FIELD_COUNT> fields;
};

// The variables of the optional fields.
extern const std::array<const char*, MAG_FIELD_COUNT> mag_field_vars;

// The IIN check of a PAN: fills the card's scheme and layout names and the
// layout; 0, a kept code (-32721, -32740, -32723) with all of them filled, or
// an error that ends the parse.
using mag_iin_check_fn = std::function<int(const std::string& pan, mag_card& card, ttl_row& layout)>;

// True for an empty text too.
bool mag_all_digits(std::string_view s);

// Codes that the IIN check reports without ending the parse.
bool mag_iin_kept(int code);

// Parses the tracks into `card` (taken as the empty card, input method 1):
// 0, a kept IIN code, or the first error.
int mag_fill_card(std::string_view track1, std::string_view track2, const mag_iin_check_fn& iin_check,
                  mag_card& card);

// The expiry of a layout's expiry field ("YYMM", or "MMYY" for format 'R'):
// false when it is not a date.
bool mag_parse_expiry(std::string_view text, uint8_t format, tml_datetime& out);
