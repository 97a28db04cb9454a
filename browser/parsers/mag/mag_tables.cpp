/*
 * Loads the card tables as raw bytes and looks records up in them, decoding just the record a
 * search settles on; verdict rows are the exception and are decoded on loading. The row iin_find
 * returns carries the ttl_key and scheme_key that ttl_find and scheme_find take. The decoders
 * check no lengths: they rely on mag_table_read accepting nothing but whole records.
 */
#include "browser/parsers/mag/mag_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "browser/cfgm/cfgm.h"
#include "browser/cfgm/cfgm_files.h"
#include "browser/cfgm/cfgm_object.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/byte_order.h"
#include "utils/common/c_free.h"
#include "utils/files/file_io.h"
#include "utils/files/rfile.h"

namespace {

// A text field of `size` bytes, ending at its first NUL or at its end.
std::string field_text(std::span<const uint8_t> r, std::size_t at, std::size_t size) {
  const auto* begin = reinterpret_cast<const char*>(r.data() + at);
  return {begin, strnlen(begin, size)};
}

int16_t le_i16(std::span<const uint8_t> r, std::size_t at) {
  return static_cast<int16_t>(zuk::le::read16(r, at));
}

// Closes the file on each way out of mag_table_read; fid 0 stands for a failed open, with nothing
// to close.
struct table_file {
  uint32_t fid;
  ~table_file() {
    if (fid != 0) (void)FileOpFileClose(fid);
  }
};

// A scan from the start that relies on the key being the int16 at offset 0 of the record. The
// first of two equal keys wins, and out stays untouched when none matches.
template <typename Row>
int find_by_key(std::span<const uint8_t> table, uint32_t size, int16_t key, Row (*decode)(std::span<const uint8_t>),
                Row& out) {
  for (std::size_t at = 0; at + size <= table.size(); at += size) {
    const auto record = table.subspan(at, size);
    if (le_i16(record, 0) == key) {
      out = decode(record);
      return 0;
    }
  }
  return 1;
}

}  // namespace

mag_iin_row decode_iin(std::span<const uint8_t> r) {
  mag_iin_row row;
  row.key = le_i16(r, 0);
  row.ttl_key = le_i16(r, 2);
  row.range_expiry = zuk::le::read32(r, 4);
  row.scheme_key = le_i16(r, 8);
  // Both bounds are 19 characters without a terminator, at bytes 10 to 28 and 29 to 47, which puts
  // the active flag at 48.
  std::memcpy(row.range_min.data(), r.data() + 10, IIN_DIGITS);
  std::memcpy(row.range_max.data(), r.data() + 29, IIN_DIGITS);
  row.active = r[48] != 0;
  return row;
}

ttl_row decode_ttl(std::span<const uint8_t> r) {
  ttl_row row;
  row.key = le_i16(r, 0);
  row.name = field_text(r, 2, 33);
  // A list of ten lengths fills the field without a terminator.
  row.pan = field_text(r, 35, 20);
  // The order here is the order of the bytes in the record, from lcr at 55 to ddl at 74. Moving an
  // entry makes two or more fields read each other's bytes.
  uint8_t* const bytes[] = {&row.lcr,  &row.edp,  &row.edf,  &row.scp,  &row.sdp,    &row.sdf,  &row.inl,
                            &row.inp,  &row.lcp,  &row.ctp,  &row.csnp, &row.aap,    &row.pvvidp, &row.pvvp,
                            &row.pvvl, &row.cvvp, &row.cavp, &row.t2ccdp, &row.ddp, &row.ddl};
  for (std::size_t i = 0; i < std::size(bytes); ++i) *bytes[i] = r[55 + i];
  return row;
}

card_scheme_row decode_scheme(std::span<const uint8_t> r) {
  card_scheme_row row;
  row.key = le_i16(r, 0);
  // The flag takes two bytes here, unlike the single byte in decode_iin.
  row.active = le_i16(r, 2) != 0;
  row.floor_limit = zuk::le::read32(r, 4);
  row.name = field_text(r, 10, 17);
  return row;
}

verdict_row decode_verdict(std::span<const uint8_t> r) {
  return {zuk::le::read32(r, 0), zuk::le::read32(r, 4)};
}

zuk::Result<std::vector<uint8_t>> mag_table_read(const mag_table& table) {
  auto fail = [](int code) {
    (void)cfgm_reset_id(&g_mag_autoconfig);
    return zuk::Error{code};
  };
  char path[CFGM_PATH_SIZE];
  if (cfgm_file_name(table.file, nullptr, path, sizeof path) != 0) return fail(table.missing);
  table_file file{rfile_open_read(path)};
  if (file.fid == 0) {
    const int why = FileOpFileErrnoGet();
    return fail(why == FILEOP_ERR_PATH_NOT_FOUND || why == FILEOP_ERR_FILE_NOT_FOUND ? table.missing
                                                                                       : table.corrupted);
  }
  void* raw = nullptr;
  uint32_t size = 0;
  if (file_read_fd(file.fid, &raw, &size) != 0) return fail(table.corrupted);
  std::unique_ptr<void, zuk::CFree> owned(raw);
  // An empty file passes as a table without rows, so lookups in it find nothing.
  if (size % table.record_size != 0) return fail(table.corrupted);
  const auto* bytes = static_cast<const uint8_t*>(raw);
  // Copied, because the C buffer is freed on return.
  return std::vector<uint8_t>(bytes, bytes + size);
}

int mag_tables_open(mag_tables& t, bool verdicts) {
  const std::pair<const mag_table*, std::vector<uint8_t>*> plain[] = {
      {&MAG_MIB, &t.mib}, {&MAG_MTB, &t.mtb}, {&MAG_MCB, &t.mcb}};
  // A failure leaves the tables read before it already replaced in t, and the verdicts as they
  // were, so t is fit for use only after a 0.
  for (auto [table, out] : plain) {
    auto records = mag_table_read(*table);
    if (!records) return records.error();
    *out = std::move(*records);
  }
  t.verdicts.clear();
  t.with_verdicts = verdicts;
  if (!verdicts) return 0;
  auto records = mag_table_read(MAG_MRB);
  if (!records) return records.error();
  const std::span<const uint8_t> all(*records);
  for (std::size_t at = 0; at < all.size(); at += MAG_MRB.record_size)
    t.verdicts.push_back(decode_verdict(all.subspan(at, MAG_MRB.record_size)));
  return 0;
}

// Comparing bytes gives numeric order because key and bounds are digits of the same fixed width.
// The ranges must be sorted and must not overlap, or the search can miss the right one. The row's
// active flag and range_expiry are not judged here.
int iin_find(std::span<const uint8_t> mib, const std::array<char, IIN_DIGITS>& key, mag_iin_row& out) {
  const std::size_t size = MAG_MIB.record_size;
  const std::size_t count = mib.size() / size;
  auto min_of = [&](std::size_t i) { return mib.data() + i * size + 10; };
  // The first range whose lower bound lies above the key; the one before it
  // is the only one that can hold the key.
  std::size_t low = 0;
  std::size_t high = count;
  // With lower bounds starting 4, 51 and 6 and a key starting 52: mid 1 moves low to 2, mid 2
  // moves high to 2, and the candidate is row 1.
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (std::memcmp(min_of(mid), key.data(), IIN_DIGITS) <= 0)
      low = mid + 1;
    else
      high = mid;
  }
  // The table is empty or the key lies below its first range.
  if (low == 0) return -32720;
  const mag_iin_row row = decode_iin(mib.subspan((low - 1) * size, size));
  // The key falls in the gap after the candidate range.
  if (std::memcmp(key.data(), row.range_max.data(), IIN_DIGITS) > 0) return -32720;
  out = row;
  return 0;
}

int scheme_find(std::span<const uint8_t> mcb, int16_t key, card_scheme_row& out) {
  return find_by_key(mcb, MAG_MCB.record_size, key, decode_scheme, out);
}

int ttl_find(std::span<const uint8_t> mtb, int16_t key, ttl_row& out) {
  return find_by_key(mtb, MAG_MTB.record_size, key, decode_ttl, out);
}
