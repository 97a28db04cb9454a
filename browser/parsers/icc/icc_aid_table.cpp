// The terminal's AID list from the active service's application table.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "browser/cfgm/cfgm.h"
#include "browser/cfgm/cfgm_files.h"
#include "browser/cfgm/cfgm_object.h"
#include "browser/parsers/icc/icc_error_codes.h"
#include "browser/parsers/icc/icc_records.h"
#include "browser/parsers/icc/icc_selection.h"
#include "utils/common/c_free.h"
#include "utils/common/common_globals.h"
#include "utils/files/file_io.h"
#include "varlib/varlib.h"

namespace {

constexpr int kIabFileNotFound = -34501;
// One descriptor has room for this many rows, so reading further records would serve no caller.
constexpr std::size_t kIabMaxRecords = AMG_MAX_AID;
constexpr char kTermAppName[] = "CVBR icc_emv parser";
constexpr uint8_t kDefaultAddCaps[2] = {0xA1, 0x00};

// The first 64 records of the active service's "iab"; a partial record
// among them makes the file unreadable.
struct iab_records {
  // Owns the buffer that file_read allocates; the references at() gives out die with it.
  std::unique_ptr<void, zuk::CFree> data;
  std::size_t count = 0;
  const emv_card_appl& at(std::size_t i) const { return static_cast<const emv_card_appl*>(data.get())[i]; }
};

int read_iab(iab_records& out) {
  char path[CFGM_PATH_SIZE] = {};
  (void)cfgm_file_name("iab", nullptr, path, sizeof path);
  void* buffer = nullptr;
  uint32_t size = 0;
  const int rc = file_read(path, &buffer, &size);
  out.data.reset(buffer);
  if (rc == kIabFileNotFound) return ICC_ERR_APP_TABLE_MISSING;
  if (rc != 0) return ICC_ERR_APP_TABLE_CORRUPTED;
  const std::size_t whole = size / sizeof(emv_card_appl);
  // The remainder matters only when fewer than 64 whole records exist: 3 records and 5 stray bytes
  // are corrupted, while 64 records and 5 stray bytes give 64 usable ones.
  if (whole < kIabMaxRecords && size % sizeof(emv_card_appl) != 0) return ICC_ERR_APP_TABLE_CORRUPTED;
  out.count = std::min(whole, kIabMaxRecords);
  return 0;
}

// Resets the configuration id when the table itself is missing, corrupted or without a live AID.
// Other codes pass through without touching it.
int reset_ids(int code) {
  if (code == ICC_ERR_APP_TABLE_CORRUPTED || code == ICC_ERR_NO_LIVE_AID || code == ICC_ERR_APP_TABLE_MISSING) cfgm_reset_id(&g_icc_autoconfig);
  return code;
}

// The stored length is capped at the row's array, so a bad length byte cannot overrun the copy.
amgAid_t row_of(const emv_card_appl& r) {
  amgAid_t row{};
  row.aidLength = std::min<uint8_t>(r.aid_length, sizeof row.aidName);
  std::memcpy(row.aidName, r.aid, row.aidLength);
  row.aidPriorityIndex = r.priority_index;
  row.aidAppSelIndicator = r.selection_appli_flag;
  return row;
}

// The defaults go in first and stay unless the variable holds an opaque of exactly 5 bytes, whose
// last two (offsets 3 and 4) replace them. The type is checked before the cast because VarlibRead
// yields an untyped pointer.
void set_add_caps(table_aid_descriptor& d) {
  std::memcpy(d.add_term_capp, kDefaultAddCaps, sizeof d.add_term_capp);
  const auto v = VarlibRead(system_scope, "card.emv.terminal.add_caps");
  if (!v || *v == nullptr || VarlibGetType(system_scope, "card.emv.terminal.add_caps") != TML_VAR_OPAQUE) return;
  const auto* caps = static_cast<const tml_opaque*>(*v);
  if (caps->length == 5) std::memcpy(d.add_term_capp, caps->bytes + 3, 2);
}

}  // namespace

// Fills the descriptor with the live records in file order. A missing or corrupted table returns
// before the descriptor is cleared, so its old content remains; *done_cnt is already 0 by then.
int icc_get_aid_list(table_aid_descriptor* descriptor, int max_rows, int* done_cnt, int delete_criteria) {
  if (descriptor == nullptr) return ICC_ERR_INTERNAL;
  if (done_cnt != nullptr) *done_cnt = 0;
  // The kernel's criteria are deleted before the table is read, so a later failure leaves them
  // deleted.
  if (delete_criteria != 0 && EmvSelectionCriteriaDel() != 0) return ICC_ERR_CRITERIA_DEL;
  iab_records records;
  if (const int rc = read_iab(records); rc != 0) return reset_ids(rc);
  std::memset(descriptor, 0, sizeof *descriptor);
  descriptor->term_app_id[0] = 1;
  // Copies 15 characters, "CVBR icc_emv pa", without a terminating zero.
  std::memcpy(descriptor->TermAppName, kTermAppName, 15);
  set_add_caps(*descriptor);
  // A max_rows of 0 or less gives no room and ends as ICC_ERR_NO_LIVE_AID with the id reset;
  // icc_getListOfAID answers such a count before it calls.
  const std::size_t room = static_cast<std::size_t>(std::clamp(max_rows, 0, static_cast<int>(kIabMaxRecords)));
  std::size_t rows = 0;
  for (std::size_t i = 0; i < records.count && rows < room; ++i) {
    // rows advances only for live records, so the output has no gaps: with record 0 dead and
    // record 1 live, record 1 lands in row 0.
    if (records.at(i).live_flag == 1) descriptor->tb_aid[rows++] = row_of(records.at(i));
  }
  if (done_cnt != nullptr) *done_cnt = static_cast<int>(rows);
  if (rows == 0) return reset_ids(ICC_ERR_NO_LIVE_AID);
  return 0;
}

// Replaces the kernel's criteria with the active service's live AIDs: the last argument of 1
// deletes the old ones before the new are added. The size passed on is worked out from the rows
// filled, not from the whole table.
int aids_transfer() {
  table_aid_descriptor descriptor{};
  int count = 0;
  if (const int rc = icc_get_aid_list(&descriptor, static_cast<int>(kIabMaxRecords), &count, 1); rc != 0) return rc;
  if (EmvSelectionCriteriaAdd(aid_list_size(count), &descriptor) != 0) return ICC_ERR_CRITERIA_ADD;
  return 0;
}

// Matches by prefix: a 5-byte record accepts a 7-byte AID that begins with it, but a record longer
// than the given AID never matches. The first match in file order wins, even if a later record is
// longer.
int icc_DoesThisAIDBelongToMyCurrentService(int length, const uint8_t* aid, amgAid_t* out) {
  if (aid == nullptr || length <= 0) return ICC_ERR_NO_APPLICATION;
  iab_records records;
  if (const int rc = read_iab(records); rc != 0) return reset_ids(rc);
  for (std::size_t i = 0; i < records.count; ++i) {
    const emv_card_appl& r = records.at(i);
    const int rlen = std::min<int>(r.aid_length, sizeof r.aid);
    // An empty record is skipped because a comparison of zero bytes would match any AID.
    if (r.live_flag != 1 || rlen == 0 || rlen > length || std::memcmp(r.aid, aid, static_cast<std::size_t>(rlen)) != 0)
      continue;
    if (out != nullptr) *out = row_of(r);
    return 0;
  }
  return ICC_ERR_NO_APPLICATION;
}
