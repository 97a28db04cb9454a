// The offline totals of the card schemes, "mag_rsk" in the parsers' storage:
// one 12-byte record per scheme, in the order of "mcb" (key int16, 2 zero
// bytes, running total uint32, floor limit uint32, little-endian). Every
// change puts a whole new version in place, so a power cut leaves the old
// totals or the new ones.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "utils/common/result.h"

inline constexpr uint32_t MAG_RSK_RECORD = 12;

struct rsk_record {
  int16_t key = 0;
  uint32_t amount = 0;
  uint32_t floor_limit = 0;
};

// The records of file bytes: -32754 when they are not whole records.
zuk::Result<std::vector<rsk_record>> rsk_decode(std::span<const uint8_t> bytes);
std::vector<uint8_t> rsk_encode(const std::vector<rsk_record>& records);

// The records: -32753 when the file is missing, -32754 when unreadable.
zuk::Result<std::vector<rsk_record>> rsk_read();
// Puts the records in place: 0, or -32758.
int rsk_write(const std::vector<rsk_record>& records);

// The offline floor check of an amount for the scheme, on the records:
// adds the amounts to the scheme's total when it stays within floor limit
// x 100 and answers 0 (the records are then to be written); else -32736
// (no record), -32737 (floor limit 0) or -32729 (limit exceeded, a
// negative amount, or a total that 32 bits cannot hold).
int rsk_floor_check(std::vector<rsk_record>& records, int16_t scheme, int64_t amount, int64_t amount_other);

// "init": one record per scheme of "mcb"; a file that already matches the
// schemes' keys and limits keeps its totals. "reset": every total 0 (no file
// is no error). Both: 0, or -32738 after the failure was traced and the
// magnetic-card ids were reset.
int mag_rsk_init();
int mag_rsk_reset();
