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

struct table_file {
  uint32_t fid;
  ~table_file() {
    if (fid != 0) (void)FileOpFileClose(fid);
  }
};

// The first row whose key (an int16 at `key_at`) is `key`; only that
// record is decoded.
template <std::size_t Size, typename Row>
int find_by_key(std::span<const uint8_t> table, int16_t key_at, int16_t key,
                Row (*decode)(std::span<const uint8_t, Size>), Row& out) {
  for (std::size_t at = 0; at + Size <= table.size(); at += Size) {
    const auto record = cfgm_record_at<Size>(table, at);
    if (static_cast<int16_t>(zuk::le::read16(record, static_cast<std::size_t>(key_at))) == key) {
      out = decode(record);
      return 0;
    }
  }
  return 1;
}

}  // namespace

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
  if (size % table.record_size != 0) return fail(table.corrupted);
  const auto* bytes = static_cast<const uint8_t*>(raw);
  return std::vector<uint8_t>(bytes, bytes + size);
}

int mag_tables_open(mag_tables& t, bool verdicts) {
  const std::pair<const mag_table*, std::vector<uint8_t>*> plain[] = {
      {&MAG_MIB, &t.mib}, {&MAG_MTB, &t.mtb}, {&MAG_MCB, &t.mcb}};
  for (auto [table, out] : plain) {
    auto records = mag_table_read(*table);
    if (!records) return records.error();
    *out = std::move(*records);
  }
  t.verdicts.clear();
  t.with_verdicts = false;
  return verdicts ? mag_tables_add_verdicts(t) : 0;
}

int mag_tables_add_verdicts(mag_tables& t) {
  t.verdicts.clear();
  t.with_verdicts = true;
  auto records = mag_table_read(MAG_MRB);
  if (!records) return records.error();
  const std::span<const uint8_t> all(*records);
  for (std::size_t at = 0; at < all.size(); at += CFGM_VERDICT_RECORD)
    t.verdicts.push_back(cfgm_verdict_deserialize(cfgm_record_at<CFGM_VERDICT_RECORD>(all, at)));
  return 0;
}

int iin_find(std::span<const uint8_t> mib, const std::array<char, CFGM_IIN_DIGITS>& key, iin_row& out) {
  const std::size_t size = CFGM_IIN_RECORD;
  const std::size_t count = mib.size() / size;
  auto min_of = [&](std::size_t i) { return mib.data() + i * size + CFGM_IIN_MIN_AT; };
  // The first range whose lower bound lies above the key; the one before it
  // is the only one that can hold the key.
  std::size_t low = 0;
  std::size_t high = count;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (std::memcmp(min_of(mid), key.data(), CFGM_IIN_DIGITS) <= 0)
      low = mid + 1;
    else
      high = mid;
  }
  if (low == 0) return MAG_ERR_IIN;
  const iin_row row = cfgm_iin_deserialize(cfgm_record_at<CFGM_IIN_RECORD>(mib, (low - 1) * size));
  if (std::memcmp(key.data(), row.rangeMax.data(), CFGM_IIN_DIGITS) > 0) return MAG_ERR_IIN;
  out = row;
  return 0;
}

int scheme_find(std::span<const uint8_t> mcb, int16_t key, card_scheme_row& out) {
  return find_by_key(mcb, CFGM_SCHEME_KEY_AT, key, cfgm_card_scheme_deserialize, out);
}

int ttl_find(std::span<const uint8_t> mtb, int16_t key, ttl_row& out) {
  return find_by_key(mtb, CFGM_TTL_KEY_AT, key, cfgm_ttl_deserialize, out);
}
