// Fuzz entry point of the chip-card tables read back: the first byte
// chooses the file ("iab", "icb" or "ikb" of the active service), the rest
// is its content; the terminal's AID list, the service's own AID and each
// table's record search run over it against sound other tables, which are
// then put back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "browser/cfgm/cfgm_files.h"
#include "browser/parsers/icc/icc_error_codes.h"
#include "browser/parsers/icc/icc_records.h"
#include "browser/parsers/icc/icc_selection.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "tests/browser/services/manager/fuzz/fuzz_shop_service.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/files/file_io.h"

namespace {

using zuk_fuzz::expect;
using Bytes = std::vector<std::uint8_t>;

// A position here is the table's number. sound_table() builds its contents in the same order and
// the fuzz entry takes data[0] % 3, so a first byte of 4 gives 1, the "icb" table. A change of
// order must be made in both places.
const char* const kIccFiles[] = {"iab", "icb", "ikb"};
const std::uint8_t kVisaAid[] = {0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10};
const std::uint8_t kVisaRid[] = {0xA0, 0x00, 0x00, 0x00, 0x03};
constexpr std::uint8_t kKeyIndex = 0x92;

// Copies the record's memory as it stands, since a table file is records laid end to end without a
// header. T must therefore be a plain structure holding its data in itself.
template <typename T>
Bytes bytes_of(const T& record) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(&record);
  return Bytes(b, b + sizeof record);
}

// Sound tables: the live Visa AID (partial selection allowed) and a dead
// one, provider 1, and key 0x92 of the Visa RID.
const Bytes& sound_table(int which) {
  // Built on the first call and kept, so the reference handed out stays valid while put_table()
  // reads through it. The index is not checked: it must be 0, 1 or 2.
  static const Bytes tables[] = {
      [] {
        emv_card_appl live{};
        live.live_flag = 1;
        live.aid_length = sizeof kVisaAid;
        std::memcpy(live.aid, kVisaAid, sizeof kVisaAid);
        live.priority_index = 1;
        live.selection_appli_flag = 1;
        // A copy that differs in its live flag and in its last AID byte, A0000000031020 against
        // A0000000031010, so the table holds a record that must be skipped without the two being
        // confused.
        emv_card_appl dead = live;
        dead.live_flag = 0;
        dead.aid[6] = 0x20;
        Bytes b = bytes_of(live);
        const Bytes d = bytes_of(dead);
        b.insert(b.end(), d.begin(), d.end());
        return b;
      }(),
      [] {
        emv_card_provider p{};
        // The key is two bytes with the low one first: 1 then 0 reads as 1 through rec_u16(),
        // which is how read_tables() checks the record it gets back.
        p.key[0] = 1;
        p.tdol_length = 3;
        return bytes_of(p);
      }(),
      [] {
        emv_rsa_key k{};
        k.check.KeyIndicator = kKeyIndex;
        std::memcpy(k.check.Rid, kVisaRid, sizeof kVisaRid);
        k.check.KeyLength = 1;
        return bytes_of(k);
      }(),
  };
  return tables[which];
}

// Replaces one table of the active service, which the null service id stands for. The removal's
// result is ignored because there may be no file yet. A size of 0 is allowed and leaves an empty
// table, as a one-byte input does.
void put_table(int which, const std::uint8_t* data, std::size_t size) {
  char path[CFGM_PATH_SIZE] = {};
  expect(cfgm_file_name(kIccFiles[which], nullptr, path, sizeof path) == 0, "a table has no name");
  (void)FileOpFileRemove(path);
  expect(file_write(path, data, static_cast<std::uint32_t>(size)) == 0, "a table cannot be written");
}

bool is_one_of(int rc, std::initializer_list<int> codes) {
  for (const int c : codes)
    if (rc == c) return true;
  return false;
}

// Reads every table as the parser does; false when a sound table's record
// is not found.
bool read_tables() {
  table_aid_descriptor list{};
  // Starts at -1, an impossible count, so that a call which returns without setting it ends in the
  // abort below.
  int rows = -1;
  const int listed = icc_get_aid_list(&list, static_cast<int>(AMG_MAX_AID), &rows, 0);
  // Code and count must agree both ways: success comes with at least one row, and each of the
  // permitted failures comes with exactly none.
  if (!is_one_of(listed, {0, ICC_ERR_APP_TABLE_MISSING, ICC_ERR_APP_TABLE_CORRUPTED, ICC_ERR_NO_LIVE_AID}) ||
      rows < 0 || rows > static_cast<int>(AMG_MAX_AID) || (listed == 0) != (rows > 0))
    std::abort();
  for (int i = 0; i < rows; ++i)
    if (list.tb_aid[i].aidLength > sizeof list.tb_aid[i].aidName) std::abort();

  amgAid_t own{};
  const int owned = icc_DoesThisAIDBelongToMyCurrentService(sizeof kVisaAid, kVisaAid, &own);
  // The owner's AID may be shorter than the one asked for, so only its own length is compared:
  // A000000003 passes for A0000000031010. A length of 0 is refused separately, because comparing
  // no bytes would match anything.
  if (owned == 0 && (own.aidLength == 0 || std::memcmp(own.aidName, kVisaAid, own.aidLength) != 0)) std::abort();

  // A permitted failure code only clears this flag, since fuzzed tables may well lack the record.
  // A foreign code or a wrong record aborts at once.
  bool found = listed == 0 && owned == 0;
  // Runs the search with partial matching off, then on. The key is rebuilt on each turn because a
  // successful read_record() overwrites it with the record found.
  for (int partial : {0, 1}) {
    emv_card_appl key{};
    key.aid_length = sizeof kVisaAid;
    std::memcpy(key.aid, kVisaAid, sizeof kVisaAid);
    const int rc = read_record(ICC_TABLE_APPLICATIONS, &key, &partial);
    if (!is_one_of(rc, {0, ICC_ERR_NO_APPLICATION, ICC_ERR_APP_TABLE_MISSING, ICC_ERR_APP_TABLE_CORRUPTED}))
      std::abort();
    found = found && rc == 0;
  }
  emv_card_provider provider{};
  provider.key[0] = 1;
  const int provided = read_record(ICC_TABLE_PROVIDERS, &provider, nullptr);
  if (!is_one_of(provided,
                 {0, ICC_ERR_NO_PROVIDER, ICC_ERR_PROVIDER_TABLE_MISSING, ICC_ERR_PROVIDER_TABLE_CORRUPTED}) ||
      (provided == 0 && rec_u16(provider.key) != 1))
    std::abort();
  emv_rsa_key key{};
  key.check.KeyIndicator = kKeyIndex;
  // The last argument of read_record() is not const, so it gets a copy of the AID. For the key
  // table it carries the selected AID, whose first five bytes are the RID a key must belong to.
  std::uint8_t selected[sizeof kVisaAid];
  std::memcpy(selected, kVisaAid, sizeof kVisaAid);
  const int keyed = read_record(ICC_TABLE_RSA_KEYS, &key, selected);
  // A key counts as the right one only with both its index and its RID, as the same index may
  // exist under another RID.
  if (!is_one_of(keyed, {0, ICC_ERR_NO_CA_KEY, ICC_ERR_KEY_TABLE_MISSING, ICC_ERR_KEY_TABLE_CORRUPTED}) ||
      (keyed == 0 && (key.check.KeyIndicator != kKeyIndex || std::memcmp(key.check.Rid, kVisaRid, 5) != 0)))
    std::abort();
  return found && provided == 0 && keyed == 0;
}

// The service comes first because the table names depend on the active one, then the directory,
// then the files written into it.
bool start() {
  zuk_fuzz::start_shop_service("icc_tables");
  expect(FileOpFileMkDir("c:/cfgm") == 0, "no directory");
  for (int i = 0; i < 3; ++i) put_table(i, sound_table(i).data(), sound_table(i).size());
  // Proves that the searches really find records in sound tables. Without this check the fuzzer
  // could run for ever on tables that were never reached.
  expect(read_tables(), "the sound tables are not read");
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A static initialiser runs once, so the first input pays for the set-up and later ones reuse
  // the service and its files.
  static const bool ready = start();
  (void)ready;
  // Without a first byte there is no table to choose.
  if (size == 0) return 0;
  const int which = data[0] % 3;
  put_table(which, data + 1, size - 1);
  (void)read_tables();
  // Puts the sound table back, so that the next input meets one fuzzed table at most and a failing
  // input can be replayed alone.
  put_table(which, sound_table(which).data(), sound_table(which).size());
  return 0;
}
