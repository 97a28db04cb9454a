/*
 * Finds one record in one of three tables, each described by a row of kTables with its file,
 * record size, comparison and error codes. find() loads the file on the first call, keeps the
 * records and the load status, and searches them one after another with the row's comparison.
 * read_record() uses a temporary reader, so each of its calls loads the file anew.
 */
#include "browser/parsers/icc/icc_records.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "browser/cfgm/cfgm.h"
#include "browser/cfgm/cfgm_files.h"
#include "browser/cfgm/cfgm_object.h"
#include "browser/parsers/icc/icc_error_codes.h"
#include "browser/parsers/icc/icc_table_reader.h"
#include "utils/files/record_file.h"

namespace {

struct icc_card_table {
  const char* filename;
  uint16_t record_size;
  record_cmp_func cmp_function;
  int not_found_error;
  int file_missed_error;
  int file_corrupted_error;
};

// Returns 0 for a match and 1 otherwise, like the other comparisons. A 7-byte key AID matches a
// 5-byte record AID with the same first five bytes only if the caller asks for partial matching
// and the record allows it; otherwise the lengths must be equal too. Lengths are capped at the
// array size, so a bad length cannot read past it.
int cmp_application(const void* key, const void* record, void* user_data) {
  const auto& k = *static_cast<const emv_card_appl*>(key);
  const auto& r = *static_cast<const emv_card_appl*>(record);
  const std::size_t klen = std::min<std::size_t>(k.aid_length, sizeof k.aid);
  const std::size_t rlen = std::min<std::size_t>(r.aid_length, sizeof r.aid);
  const bool partial = user_data != nullptr && *static_cast<const int*>(user_data) != 0 && r.selection_appli_flag != 0;
  if (partial) return std::memcmp(k.aid, r.aid, std::min(klen, rlen)) == 0 ? 0 : 1;
  return klen == rlen && std::memcmp(k.aid, r.aid, klen) == 0 ? 0 : 1;
}

int cmp_provider(const void* key, const void* record, void*) {
  const auto& k = *static_cast<const emv_card_provider*>(key);
  const auto& r = *static_cast<const emv_card_provider*>(record);
  return rec_u16(k.key) == rec_u16(r.key) ? 0 : 1;
}

// The key index alone is not enough, as the RID must match too. user_data must hold at least as
// many bytes as the record's RID; null matches nothing.
int cmp_rsa_key(const void* key, const void* record, void* user_data) {
  const auto& k = *static_cast<const emv_rsa_key*>(key);
  const auto& r = *static_cast<const emv_rsa_key*>(record);
  if (k.check.KeyIndicator != r.check.KeyIndicator || user_data == nullptr) return 1;
  return std::memcmp(r.check.Rid, user_data, sizeof r.check.Rid) == 0 ? 0 : 1;
}

constexpr std::array<icc_card_table, 3> kTables{{
    {"iab", sizeof(emv_card_appl), cmp_application, ICC_ERR_NO_APPLICATION, ICC_ERR_APP_TABLE_MISSING, ICC_ERR_APP_TABLE_CORRUPTED},
    {"icb", sizeof(emv_card_provider), cmp_provider, ICC_ERR_NO_PROVIDER, ICC_ERR_PROVIDER_TABLE_MISSING, ICC_ERR_PROVIDER_TABLE_CORRUPTED},
    {"ikb", sizeof(emv_rsa_key), cmp_rsa_key, ICC_ERR_NO_CA_KEY, ICC_ERR_KEY_TABLE_MISSING, ICC_ERR_KEY_TABLE_CORRUPTED},
}};

}  // namespace

int icc_table_reader::find(void* key_record, void* user_data) {
  if (index_ < 0 || index_ >= static_cast<int>(kTables.size()) || key_record == nullptr) return ICC_ERR_INTERNAL;
  const icc_card_table& t = kTables[static_cast<std::size_t>(index_)];
  // Set before loading, so a failed load is not retried: later calls on this reader get the same
  // status.
  if (!read_) {
    read_ = true;
    char path[CFGM_PATH_SIZE] = {};
    // An unresolved name stays empty: the search then finds no file.
    (void)cfgm_file_name(t.filename, nullptr, path, sizeof path);
    status_ = file_records_read(path, t.record_size, records_);
  }
  const int rc =
      status_ != 0 ? status_ : record_memory_serial_search(records_, key_record, t.record_size, nullptr, user_data, t.cmp_function);
  switch (rc) {
    case 0:
      return 0;
    case 1:
      return t.not_found_error;
    case -2:
      // Both file failures reset the configuration id; a record that is merely not found leaves it
      // alone.
      cfgm_reset_id(&g_icc_autoconfig);
      return t.file_missed_error;
    case -3:
      cfgm_reset_id(&g_icc_autoconfig);
      return t.file_corrupted_error;
    default:
      return ICC_ERR_INTERNAL;
  }
}

int read_record(int index, void* key_record, void* user_data) {
  icc_table_reader table(index);
  return table.find(key_record, user_data);
}
