// The magnetic-card tables of the active service ("mib" IIN ranges, "mtb"
// track layouts, "mcb" card schemes, "mrb" risk verdicts), their records as
// the configuration manager writes them, and the lookups over them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "utils/common/result.h"

inline constexpr std::size_t IIN_DIGITS = 19;

struct mag_iin_row {
  int16_t key = 0;
  int16_t ttl_key = 0;
  uint32_t range_expiry = 0;
  int16_t scheme_key = 0;
  std::array<char, IIN_DIGITS> range_min{};
  std::array<char, IIN_DIGITS> range_max{};
  bool active = false;
};

// One track layout: positions (...p) and lengths (...l) count from the "="
// of track 2.
struct ttl_row {
  int16_t key = 0;
  std::string name;
  std::string pan;  // allowed PAN lengths as two-digit pairs
  uint8_t lcr = 0, edp = 0, edf = 0, scp = 0, sdp = 0, sdf = 0, inl = 0, inp = 0, lcp = 0;
  uint8_t ctp = 0, csnp = 0, aap = 0, pvvidp = 0, pvvp = 0, pvvl = 0, cvvp = 0, cavp = 0, t2ccdp = 0;
  uint8_t ddp = 0, ddl = 0;
};

struct card_scheme_row {
  int16_t key = 0;
  bool active = false;
  uint32_t floor_limit = 0;
  std::string name;
};

struct verdict_row {
  uint32_t check = 0;
  uint32_t verdict = 0;
};

struct mag_table {
  const char* file;
  int missing;
  int corrupted;
  uint32_t record_size;
};

inline constexpr mag_table MAG_MIB{"mib", -32745, -32746, 52};
inline constexpr mag_table MAG_MTB{"mtb", -32747, -32748, 78};
inline constexpr mag_table MAG_MCB{"mcb", -32749, -32750, 28};
inline constexpr mag_table MAG_MRB{"mrb", -32751, -32752, 8};

mag_iin_row decode_iin(std::span<const uint8_t> r);
ttl_row decode_ttl(std::span<const uint8_t> r);
card_scheme_row decode_scheme(std::span<const uint8_t> r);
verdict_row decode_verdict(std::span<const uint8_t> r);

// The records of one table, whole: its missing or corrupted code otherwise.
// Either failure also resets the magnetic-card configuration's ids, so that
// the gateway sends the tables again.
zuk::Result<std::vector<uint8_t>> mag_table_read(const mag_table& table);

// The tables a card is checked against.
struct mag_tables {
  std::vector<uint8_t> mib, mtb, mcb;
  std::vector<verdict_row> verdicts;
  bool with_verdicts = false;  // "mrb" was asked for (it may hold no row)
};

// Reads "mib", "mtb", "mcb" and, with `verdicts`, "mrb": 0 or the first
// table's code.
int mag_tables_open(mag_tables& t, bool verdicts);

// The range holding the 19-digit key, from the ranges sorted by their lower
// bound: 0, or -32720.
int iin_find(std::span<const uint8_t> mib, const std::array<char, IIN_DIGITS>& key, mag_iin_row& out);
// The row of that key: 0, or 1 when none.
int scheme_find(std::span<const uint8_t> mcb, int16_t key, card_scheme_row& out);
int ttl_find(std::span<const uint8_t> mtb, int16_t key, ttl_row& out);
