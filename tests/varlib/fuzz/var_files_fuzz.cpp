// Fuzz entry point of the store's database files. The first byte picks the
// file (the volatile, persistent or transaction file of the scope of "svc",
// or the service list "srvlst"); the rest is the file, whose CRC is made to
// match its body so that the readers get past it. A scope that loads shows
// every variable as text in exactly the room promised, and saves and loads
// back to the same files (a unique-id counter among them is loaded as at
// power-on); a service list that loads saves and loads back to
// the same services. The card parsers' rule names the card data, so that a
// file holding card values, as an older store wrote them, gets the load's
// scrub.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/parsers/card_vars.h"
#include "cmake/fuzz_reach.h"
#include "platforms/terminal/crypto/crypto.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/common/byte_order.h"
#include "utils/files/file_io.h"
#include "utils/files/rfile.h"
#include "varlib/builtin_ops.h"
#include "varlib/card_data.h"
#include "varlib/cast.h"
#include "varlib/var_db_file.h"
#include "varlib/var_file_format.h"
#include "varlib/var_files.h"
#include "varlib/varlib_glob.h"

namespace {

using zuk_fuzz::expect;

constexpr char kLetters[] = {'v', 'n', 't'};

tml_scope* scope = nullptr;

std::string scope_path(char letter) {
  char path[VARLIB_PATH_SIZE];
  expect(varlib_scope_file_path(scope->item_serv->id, letter, path) == 0, "no scope file name");
  return path;
}
std::string list_path() {
  char path[VARLIB_PATH_SIZE];
  expect(varlib_file_path("srvlst", path) == 0, "no service list name");
  return path;
}

// Every file an input may leave, with backups and scratch copies.
void remove_files() {
  for (char letter : kLetters) rfile_remove(scope_path(letter).c_str());
  FileOpFileRemove(scope_path(VARLIB_PENDING_SAVE_LETTER).c_str());
  FileOpFileRemove(scope_path(VARLIB_SCRUB_LETTER).c_str());
  rfile_remove(list_path().c_str());
}

std::vector<uint8_t> read_file(const std::string& path) {
  void* raw = nullptr;
  uint32_t size = 0;
  if (file_read(path.c_str(), &raw, &size) < 0) return {};
  std::vector<uint8_t> bytes(static_cast<const uint8_t*>(raw), static_cast<const uint8_t*>(raw) + size);
  std::free(raw);
  return bytes;
}

std::vector<std::vector<uint8_t>> scope_files() {
  std::vector<std::vector<uint8_t>> files;
  for (char letter : kLetters) files.push_back(read_file(scope_path(letter)));
  return files;
}

// Each variable as text with its own formatter, in the room the size call
// promises and in a larger one: the same text.
void show_variables() {
  for (const auto& [name, var] : scope->vars) {
    auto value = VarlibRead(scope, var->name.c_str());
    if (!value) continue;
    const char* formatter = var->formatter ? var->formatter->c_str() : nullptr;
    const int size = VarlibGetCastSize(*value, var->type, TML_VAR_STRING, formatter);
    if (size <= 0 || size > (1 << 20)) continue;
    std::vector<char> exact(static_cast<std::size_t>(size)), large(static_cast<std::size_t>(size) * 2 + 64);
    const int rc = VarlibCastValue(exact.data(), size, TML_VAR_STRING, *value, var->type, formatter);
    const int rc_large =
        VarlibCastValue(large.data(), static_cast<int>(large.size()), TML_VAR_STRING, *value, var->type, formatter);
    expect(rc == rc_large, "a value's text does not fit the room promised");
    if (rc > 0) expect(std::strcmp(exact.data(), large.data()) == 0, "a value's text was cut");
  }
}

zuk_fuzz::Reach counter_loaded{"a stored unique-id counter loaded"};
zuk_fuzz::Reach card_data_scrubbed{"card data in a file scrubbed at load"};

// Whether the load wrote the scope's files, which only the scrub does.
bool scope_written() {
  for (char letter : kLetters)
    if (FileOpFileExist((scope_path(letter) + "bak").c_str()) == 1) return true;
  return false;
}

void check_scope() {
  // Forgotten as at power-on: a counter in the file is loaded, not skipped as
  // one this run stored already.
  builtin_state.reset();
  const int rc = LoadScope(scope);
  if (builtin_state.unique_id_known) counter_loaded.hit();
  if (rc == 0 && scope_written()) card_data_scrubbed.hit();
  if (rc != 0) {
    expect(scope->vars.empty(), "a refused file left variables");
    return;
  }
  show_variables();
  expect(SaveScope(scope, VAR_CLASS_ALL) == 0, "a loaded scope cannot be saved");
  const auto saved = scope_files();
  expect(LoadScope(scope) == 0, "a saved scope does not load");
  expect(SaveScope(scope, VAR_CLASS_ALL) == 0, "a reloaded scope cannot be saved");
  expect(scope_files() == saved, "a scope changed on its way through its files");
}

std::vector<std::pair<uint16_t, std::string>> services() {
  std::vector<std::pair<uint16_t, std::string>> out;
  for (const service_list_item& item : varlib_glob.servicelist) out.emplace_back(item.id, item.name);
  return out;
}

// Runs `fn` on a service list read from the file into an empty list, when
// it reads; the store's own list (and its scopes) is put back after.
template <typename Fn>
bool with_list_read(Fn fn) {
  std::list<service_list_item> own = std::move(varlib_glob.servicelist);
  const uint32_t own_counter = varlib_glob.servicelist_counter;
  varlib_glob.servicelist.clear();
  const bool read = OpenServList() == 0;
  if (read) fn();
  varlib_glob.servicelist = std::move(own);
  varlib_glob.servicelist_counter = own_counter;
  return read;
}

void check_service_list() {
  with_list_read([] {
    const auto loaded = services();
    expect(SaveServiceList() == 0, "a loaded service list cannot be saved");
    varlib_glob.servicelist.clear();
    expect(OpenServList() == 0 && services() == loaded, "a service list changed on its way through its file");
  });
}

void put_file(const std::string& path, std::vector<uint8_t> bytes) {
  if (bytes.size() >= varlib_file::kHeaderSize) {
    const uint16_t crc = CryptoCrcCalculate(bytes.data() + varlib_file::kHeaderSize,
                                            static_cast<uint32_t>(bytes.size() - varlib_file::kHeaderSize));
    zuk::le::write16(bytes, varlib_file::kCrcOffset, crc);
  }
  expect(file_write(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())) == 0, "cannot write a file");
}

// A volatile file as an older store wrote it, with a PAN in "card.pan".
std::vector<uint8_t> older_store_file() {
  constexpr std::string_view name = "card.pan";
  constexpr std::string_view pan = "4761739001010119";
  std::vector<uint8_t> file{0x02, 0x03, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0x18, 0x02};
  file.insert(file.end(), name.begin(), name.end());
  file.insert(file.end(), {0, 0});
  file.insert(file.end(), pan.begin(), pan.end());
  file.push_back(0);
  return file;
}

// The scrub reached: the PAN loads empty and no file of the scope keeps it.
bool scrubs_card_data() {
  const std::vector<uint8_t> file = older_store_file();
  put_file(scope_path('v'), file);
  put_file(scope_path('v') + "bak", file);
  if (LoadScope(scope) != 0) return false;
  auto value = VarlibRead(scope, "card.pan");
  if (!value || *value == nullptr || std::strlen(static_cast<const char*>(*value)) != 0) return false;
  const std::string_view pan = "4761739001010119";
  for (char letter : kLetters)
    for (const std::string& path : {scope_path(letter), scope_path(letter) + "bak"}) {
      const auto bytes = read_file(path);
      if (std::search(bytes.begin(), bytes.end(), pan.begin(), pan.end()) != bytes.end()) return false;
    }
  remove_files();
  return true;
}

// The samples saved and loaded back, the service list through its file,
// and an older store's card data scrubbed.
bool start() {
  varlib_card_data_var.install(card_data_var);
  scope = zuk_fuzz::start_store("varfiles");
  if (scope == nullptr || !zuk_fuzz::set_samples(scope)) return false;
  const std::size_t count = scope->vars.size();
  if (count == 0 || SaveScope(scope, VAR_CLASS_ALL) != 0 || LoadScope(scope) != 0 || scope->vars.size() != count)
    return false;
  const auto own = services();
  bool same = false;
  return SaveServiceList() == 0 && with_list_read([&] { same = services() == own; }) && same && scrubs_card_data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = start();
  if (!ready) std::abort();
  if (size > 0x10000) return 0;
  remove_files();
  const std::size_t pick = size > 0 ? data[0] % 4 : 0;
  std::vector<uint8_t> file(data + (size > 0 ? 1 : 0), data + size);
  if (pick < 3) {
    put_file(scope_path(kLetters[pick]), std::move(file));
    check_scope();
  } else {
    put_file(list_path(), std::move(file));
    check_service_list();
  }
  return 0;
}
