/*
 * Turns network settings between configuration text, small table indexes and the numeric codes of
 * the modem tuning tables. An index is simply a position in one of the constant arrays, so the
 * same array serves both directions, and the str2/2str pairs are thin calls into shared look-ups.
 * Speeds take an extra step, from text to number and from number to index. The tuning tables are
 * searched separately by tuning_value_get, which ignores case, while the other text look-ups are
 * exact. Nothing here keeps changing state, and unrecognised input ends in a fallback value
 * instead of an error, except in validate_country_code.
 */
#include "platforms/terminal/network/net_media_tables.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <span>
#include <string_view>

#include "utils/common/pw_error_codes.h"

namespace {

// A word's position in words is its value, so reordering or inserting a word changes the stored
// meaning of every index after it. Both fallback members must be valid positions, because
// value_to_text indexes with unknown_value unchecked.
struct TextTable {
  std::span<const char* const> words;
  int auto_value;     // what "auto" stands for
  int unknown_value;  // an unknown text, and the text of a value out of range
};

// The order has to follow ip_media_type: "com" is MEDIA_COM (0) and "gprs" is MEDIA_GPRS (3).
constexpr std::array<const char*, 4> mediatype_arr = {"com", "modem", "socket", "gprs"};
constexpr std::array<const char*, 16> mdm_arr = {"v21",  "v22",  "v22bis", "v23",     "v32",     "v32bis",
                                                 "v34",  "v90",  "v92d",   "v92u",    "k56",     "bell103",
                                                 "bell212", "v29", "auto", "unknown"};
constexpr std::array<const char*, 6> errcorr_arr = {"none", "lapm", "mnp", "lapm_mnp", "auto", "unknown"};
constexpr std::array<const char*, 6> cmprs_arr = {"none", "v42bis", "mnp5", "v42bis_mnp5", "auto", "unknown"};
constexpr std::array<const char*, 3> dial_arr = {"pulse", "tone", "unknown"};
constexpr std::array<const char*, 5> auth_arr = {"none", "pap", "chap", "mschap", "unknown"};

// With MEDIA_SOCKET as both fallbacks, an unrecognised media text cannot be told from "socket",
// and a value such as 7 reads back as "socket".
constexpr TextTable kMediaType{mediatype_arr, MEDIA_SOCKET, MEDIA_SOCKET};
constexpr TextTable kMdm{mdm_arr, 14, 15};
constexpr TextTable kErrCorr{errcorr_arr, 4, 5};
constexpr TextTable kCmprs{cmprs_arr, 4, 5};
// The words hold no "auto" entry, so "auto" becomes 1 and reads back as "tone". kAuth does the
// same with 2, "chap".
constexpr TextTable kDial{dial_arr, 1, 2};
constexpr TextTable kAuth{auth_arr, 2, 4};

int text_to_value(const TextTable& t, const char* text) {
  // A string_view must not be built from a null pointer, so null is settled before the text is
  // looked at.
  if (text == nullptr) return t.unknown_value;
  const std::string_view word{text};
  // Tested ahead of the scan because some tables have no "auto" word and would otherwise report it
  // as unknown.
  if (word == "auto") return t.auto_value;
  for (std::size_t i = 0; i < t.words.size(); ++i) {
    if (word == t.words[i]) return static_cast<int>(i);
  }
  return t.unknown_value;
}

const char* value_to_text(const TextTable& t, int value) {
  // Both ends are checked because the span does not check its index. For example, mdm2str(16)
  // falls back to position 15, "unknown".
  if (value < 0 || static_cast<std::size_t>(value) >= t.words.size()) return t.words[t.unknown_value];
  return t.words[value];
}

// The closing 0 is not a speed but the slot for unlisted numbers; number_to_index and
// index_to_number both rely on it being last. bps_arr is built the same way.
constexpr std::array<std::uint32_t, 15> com_speed_arr = {50,   75,    150,   300,   600,   1200,   2400, 4800,
                                                         9600, 19200, 38400, 57600, 76800, 115200, 0};
constexpr std::array<std::uint32_t, 49> bps_arr = {
    300,   1200,  2400,  4800,  7200,  9600,  12000, 14400, 16800, 19200, 21600, 24000, 25333,
    26400, 26667, 28000, 28800, 29333, 30667, 31200, 32000, 33333, 33600, 34000, 34667, 36000,
    37333, 38000, 38400, 38667, 40000, 41333, 42000, 42667, 44000, 45333, 46000, 46667, 48000,
    49333, 50000, 50667, 52000, 53333, 54000, 54667, 56000, 65535, 0};
// Position 13 is 115200 in com_speed_arr, and position 47 below is 65535 in bps_arr; both must
// move if entries are added before them.
constexpr int kComSpeedDefault = 13;
constexpr int kBpsDefault = 47;

// Zero means "not given" and yields the default, while an unlisted number yields the last slot.
// For com speeds, 9600 gives 8, 0 gives 13 and 14400 gives 14, which comspeed2int turns back into
// 0.
int number_to_index(std::span<const std::uint32_t> table, std::uint32_t number, int default_index) {
  if (number == 0) return default_index;
  for (std::size_t i = 0; i + 1 < table.size(); ++i) {
    if (table[i] == number) return static_cast<int>(i);
  }
  return static_cast<int>(table.size() - 1);
}

// "auto", empty and non-numeric texts are 0, the default.
std::uint32_t parse_number(const char* text) {
  if (text == nullptr) return 0;
  const std::string_view s{text};
  std::uint32_t n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // The whole text must be digits: "9600bps" stops early and a number above 32 bits sets ec, so
  // both count as 0.
  if (ec != std::errc{} || end != s.data() + s.size()) return 0;
  return n;
}

std::uint32_t index_to_number(std::span<const std::uint32_t> table, int index) {
  // An index out of range reads as the closing 0, the same answer as the slot for unlisted
  // numbers.
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return table.back();
  return table[index];
}

}  // namespace

int str2mediatype(const char* text) { return text_to_value(kMediaType, text); }
const char* mediatype2str(int value) { return value_to_text(kMediaType, value); }
int str2mdm(const char* text) { return text_to_value(kMdm, text); }
const char* mdm2str(int value) { return value_to_text(kMdm, value); }
int str2errcorr(const char* text) { return text_to_value(kErrCorr, text); }
const char* errcorr2str(int value) { return value_to_text(kErrCorr, value); }
int str2cmprs(const char* text) { return text_to_value(kCmprs, text); }
const char* cmprs2str(int value) { return value_to_text(kCmprs, value); }
int str2dial(const char* text) { return text_to_value(kDial, text); }
const char* dial2str(int value) { return value_to_text(kDial, value); }
int str2auth(const char* text) { return text_to_value(kAuth, text); }
const char* auth2str(int value) { return value_to_text(kAuth, value); }

int str2comspeed(const char* text) { return int2comspeed(parse_number(text)); }
int int2comspeed(std::uint32_t speed) { return number_to_index(com_speed_arr, speed, kComSpeedDefault); }
std::uint32_t comspeed2int(int index) { return index_to_number(com_speed_arr, index); }
int str2bps(const char* text) { return int2bps(parse_number(text)); }
int int2bps(std::uint32_t bps) { return number_to_index(bps_arr, bps, kBpsDefault); }
std::uint32_t bps2int(int index) { return index_to_number(bps_arr, index); }

int validate_country_code(const char* text) {
  constexpr std::array<std::string_view, 6> known = {"auto", "usa", "canada", "russia", "france", "uk"};
  if (text != nullptr) {
    for (const std::string_view k : known) {
      // The comparison is exact, so "usa" passes and "USA" does not, unlike the look-up in
      // country_tuning.
      if (k == text) return 0;
    }
  }
  return NT_ERR_PARAM;
}

// Each named row holds its mdm_arr index plus one: "v22" is index 1 and gives 2, "v90" is index 7
// and gives 8.
const modem_tuning_obj modulation_tuning[] = {{"AUTO", 0}, {"V22", 2},    {"V22BIS", 3}, {"V32", 5},
                                              {"V32BIS", 6}, {"V34", 7}, {"V90", 8},     {nullptr, 0}};
// The named rows are 65 plus the errcorr_arr index, so "lapm" at 1 gives 66; compression_tuning
// relates to cmprs_arr in the same way.
const modem_tuning_obj errcorr_tuning[] = {{"AUTO", 0},  {"NONE", 65},     {"LAPM", 66},
                                           {"MNP", 67}, {"LAPM_MNP", 68}, {nullptr, 0}};
// V42BIS and V42BIS_MNP5 have rows of their own, so that asking for them
// reaches the library instead of its default.
const modem_tuning_obj compression_tuning[] = {{"AUTO", 0},   {"NONE", 65},         {"MNP5", 67},
                                               {"V42BIS", 66}, {"V42BIS_MNP5", 68}, {nullptr, 0}};
// TONE comes first because the first row is the default: "auto" has no row here and so gives 1.
const modem_tuning_obj dial_tuning[] = {{"TONE", 1}, {"PULSE", 0}, {nullptr, 0}};
// The AUTO value 112 is the sum of the PAP, CHAP and MSCHAP values, 16 + 32 + 64.
const modem_tuning_obj auth_tuning[] = {{"AUTO", 112}, {"PAP", 16}, {"CHAP", 32},
                                        {"MSCHAP", 64}, {"NONE", 0}, {nullptr, 0}};
// Each rate's value is its bps_arr index plus one: 1200 at index 1 gives 2, 56000 at index 46
// gives 47. Rates without a row, such as 16800, fall back to AUTO.
const modem_tuning_obj bps_tuning[] = {{"AUTO", 0},   {"1200", 2},   {"2400", 3},   {"4800", 4},   {"7200", 5},
                                       {"9600", 6},   {"12000", 7},  {"14400", 8},  {"21600", 11}, {"24000", 12},
                                       {"26400", 14}, {"28800", 17}, {"31200", 20}, {"33600", 23}, {"34000", 24},
                                       {"36000", 26}, {"56000", 47}, {nullptr, 0}};
const modem_tuning_obj country_tuning[] = {{"AUTO", 255},   {"USA", 181}, {"CANADA", 32}, {"RUSSIA", 184},
                                           {"FRANCE", 61}, {"UK", 180},  {nullptr, 0}};

std::uint32_t tuning_value_get(const char* value, const modem_tuning_obj* list) {
  constexpr std::size_t kMaxText = 16;
  // At most 15 characters pass, so the zero-filled buffer below keeps its terminating NUL. The
  // list itself must have a first row, since it is read without a check.
  if (value == nullptr || std::strlen(value) >= kMaxText) return list[0].data;
  char upper[kMaxText] = {};
  for (std::size_t i = 0; value[i] != '\0'; ++i) {
    // The cast matters because toupper is undefined for negative values, which a plain char above
    // 127 may be.
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(value[i])));
  }
  for (const modem_tuning_obj* row = list; row->descr != nullptr; ++row) {
    if (std::strcmp(row->descr, upper) == 0) return row->data;
  }
  return list[0].data;
}

// Takes the rate itself, not an index. The codes are one above the com_speed_arr positions of
// 115200 (13), 57600 (11) and 9600 (8).
int com_speed_get(std::uint32_t ispeed) {
  if (ispeed == 115200) return 14;
  if (ispeed == 57600) return 12;
  return 9;
}
