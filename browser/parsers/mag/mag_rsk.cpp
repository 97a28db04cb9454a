/*
 * Keeps a running offline total for each card scheme and decides whether one more amount still
 * fits under the scheme's floor limit. The check works on records in memory, so a caller reads the
 * file, checks, and writes the records back before the new total counts. Init compares the file
 * with the scheme table and starts the totals again at zero when they disagree, while reset zeroes
 * the totals and keeps keys and limits.
 */
#include "browser/parsers/mag/mag_rsk.h"

#include <cstdlib>
#include <memory>

#include "browser/cfgm/cfgm.h"
#include "browser/cfgm/cfgm_object.h"
#include "browser/parsers/mag/mag_errors.h"
#include "browser/parsers/mag/mag_tables.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/byte_order.h"
#include "utils/common/c_free.h"
#include "utils/common/errors.h"
#include "utils/files/file_io.h"
#include "utils/files/rfile.h"
#include "utils/tracelog/tracelog.h"

namespace {

constexpr const char* kRskName = "mag_rsk";

int rsk_path(char (&path)[FILEOP_MAX_NAME + 1]) {
  return FileOpFileName(ST_PARSER, kRskName, path, sizeof path);
}

// Traced, and the tables asked for again: the totals follow the schemes.
int rsk_failed(int code) {
  tracelog_cv_post(2, trace_module_list::CARD_PARSER, "%s", cvbr_errlow(code));
  (void)cfgm_reset_id(&g_mag_autoconfig);
  return MAG_ERR_INTERNAL;
}

}  // namespace

zuk::Result<std::vector<rsk_record>> rsk_decode(std::span<const uint8_t> bytes) {
  // An empty file passes as zero records; 30 bytes are refused, since 30 % 12 leaves 6.
  if (bytes.size() % MAG_RSK_RECORD != 0) return zuk::Error{MAG_ERR_RSK_CORRUPTED};
  std::vector<rsk_record> records;
  for (std::size_t at = 0; at < bytes.size(); at += MAG_RSK_RECORD)
    records.push_back({static_cast<int16_t>(zuk::le::read16(bytes, at)), zuk::le::read32(bytes, at + 4),
                       zuk::le::read32(bytes, at + 8)});
  return records;
}

std::vector<uint8_t> rsk_encode(const std::vector<rsk_record>& records) {
  // The buffer starts zeroed, which is what fills bytes 2 and 3 of each record: the loop below
  // does not write them.
  std::vector<uint8_t> bytes(records.size() * MAG_RSK_RECORD);
  std::span<uint8_t> out(bytes);
  for (std::size_t i = 0; i < records.size(); ++i) {
    zuk::le::write16(out, i * MAG_RSK_RECORD, static_cast<uint16_t>(records[i].key));
    zuk::le::write32(out, i * MAG_RSK_RECORD + 4, records[i].amount);
    zuk::le::write32(out, i * MAG_RSK_RECORD + 8, records[i].floor_limit);
  }
  return bytes;
}

zuk::Result<std::vector<rsk_record>> rsk_read() {
  char path[FILEOP_MAX_NAME + 1];
  if (rsk_path(path) != 0) return zuk::Error{MAG_ERR_RSK_MISSING};
  const uint32_t fid = rfile_open_read(path);
  if (fid == 0) {
    const int why = FileOpFileErrnoGet();
    // The distinction matters to mag_rsk_reset, which takes a missing file as success but reports
    // a corrupted one.
    return zuk::Error{why == FILEOP_ERR_PATH_NOT_FOUND || why == FILEOP_ERR_FILE_NOT_FOUND ? MAG_ERR_RSK_MISSING
                                                                                           : MAG_ERR_RSK_CORRUPTED};
  }
  void* raw = nullptr;
  uint32_t size = 0;
  const int rc = file_read_fd(fid, &raw, &size);
  (void)FileOpFileClose(fid);
  // Ownership is taken before rc is tested, so a buffer left by a failed read is freed too.
  std::unique_ptr<void, zuk::CFree> owned(raw);
  if (rc != 0) return zuk::Error{MAG_ERR_RSK_CORRUPTED};
  return rsk_decode({static_cast<const uint8_t*>(raw), size});
}

int rsk_write(const std::vector<rsk_record>& records) {
  char dir[FILEOP_MAX_NAME + 1];
  char path[FILEOP_MAX_NAME + 1];
  // The order counts: dir must be filled before path_init uses it.
  if (FileOpDirPath(ST_PARSER, dir, sizeof dir) != 0 || path_init(dir) != 0 || rsk_path(path) != 0)
    return MAG_ERR_WRITE;
  const std::vector<uint8_t> bytes = rsk_encode(records);
  return rfile_write(path, bytes.data(), static_cast<int>(bytes.size())) == 0 ? 0 : MAG_ERR_WRITE;
}

int rsk_floor_check(std::vector<rsk_record>& records, int16_t scheme, int64_t amount, int64_t amount_other) {
  for (rsk_record& r : records) {
    if (r.key != scheme) continue;
    // Tested before the amounts, so a scheme with limit 0 is denied even for an amount of 0.
    if (r.floor_limit == 0) return MAG_ERR_OFFLINE_DENIED;
    // A negative amount would lower the total and make room for later sales.
    if (amount < 0 || amount_other < 0) return MAG_ERR_FLOOR_EXCEEDED;
    // In 64 bits: neither the sum nor the limit in hundredths may wrap.
    const int64_t total = int64_t{r.amount} + amount + amount_other;
    // A total equal to the limit passes. With floor limit 50 the bound is 5000: a total of 4200
    // plus 700 and 100 is accepted, one more is not.
    if (total > int64_t{r.floor_limit} * 100 || total > int64_t{UINT32_MAX}) return MAG_ERR_FLOOR_EXCEEDED;
    r.amount = static_cast<uint32_t>(total);
    return 0;
  }
  return MAG_ERR_NO_POLICY;
}

int mag_rsk_init() {
  auto mcb = mag_table_read(MAG_MCB);
  if (!mcb) return rsk_failed(mcb.error());
  std::vector<rsk_record> wanted;
  const std::span<const uint8_t> all(*mcb);
  for (std::size_t at = 0; at < all.size(); at += CFGM_CARD_SCHEME_RECORD) {
    const card_scheme_row s = cfgm_card_scheme_deserialize(cfgm_record_at<CFGM_CARD_SCHEME_RECORD>(all, at));
    wanted.push_back({s.key, 0, s.floor_limit});
  }
  // Records are compared by position, so a new order of schemes or one changed limit rewrites the
  // file and drops the totals of all schemes. A file that cannot be read is replaced the same way.
  if (auto kept = rsk_read(); kept && kept->size() == wanted.size()) {
    bool same = true;
    for (std::size_t i = 0; i < wanted.size(); ++i)
      same = same && (*kept)[i].key == wanted[i].key && (*kept)[i].floor_limit == wanted[i].floor_limit;
    if (same) return 0;
  }
  return rsk_write(wanted) == 0 ? 0 : rsk_failed(MAG_ERR_WRITE);
}

int mag_rsk_reset() {
  auto records = rsk_read();
  if (!records) return records.error() == MAG_ERR_RSK_MISSING ? 0 : rsk_failed(records.error());
  for (rsk_record& r : *records) r.amount = 0;
  return rsk_write(*records) == 0 ? 0 : rsk_failed(MAG_ERR_WRITE);
}
