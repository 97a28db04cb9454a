// The magnetic-card tables of the active service ("mib" IIN ranges, "mtb"
// track layouts, "mcb" card schemes, "mrb" risk verdicts; their records are
// the configuration manager's, cfgm_mag_layout.h), and the lookups over them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "browser/cfgm/cfgm_mag_layout.h"
#include "browser/parsers/mag/mag_errors.h"
#include "utils/common/result.h"

struct mag_table {
  const char* file;
  int missing;
  int corrupted;
  uint32_t record_size;
};

inline constexpr mag_table MAG_MIB{"mib", MAG_ERR_MIB_MISSING, MAG_ERR_MIB_CORRUPTED, CFGM_IIN_RECORD};
inline constexpr mag_table MAG_MTB{"mtb", MAG_ERR_MTB_MISSING, MAG_ERR_MTB_CORRUPTED, CFGM_TTL_RECORD};
inline constexpr mag_table MAG_MCB{"mcb", MAG_ERR_MCB_MISSING, MAG_ERR_MCB_CORRUPTED, CFGM_CARD_SCHEME_RECORD};
inline constexpr mag_table MAG_MRB{"mrb", MAG_ERR_MRB_MISSING, MAG_ERR_MRB_CORRUPTED, CFGM_VERDICT_RECORD};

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
// Reads "mrb" into tables already open: 0 or its code.
int mag_tables_add_verdicts(mag_tables& t);

// The range holding the 19-digit key, from the ranges sorted by their lower
// bound: 0, or MAG_ERR_IIN.
int iin_find(std::span<const uint8_t> mib, const std::array<char, CFGM_IIN_DIGITS>& key, iin_row& out);
// The row of that key: 0, or 1 when none.
int scheme_find(std::span<const uint8_t> mcb, int16_t key, card_scheme_row& out);
int ttl_find(std::span<const uint8_t> mtb, int16_t key, ttl_row& out);
