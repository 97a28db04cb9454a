// The list of known services, "srvlst": ids and names in list order.
#include <new>
#include <string>
#include <vector>

#include "utils/tracelog/tracelog.h"
#include "varlib/var_db_file.h"
#include "varlib/var_file_format.h"
#include "varlib/var_files.h"
#include "varlib/varlib.h"
#include "varlib/varlib_glob.h"

namespace {

using namespace varlib_file;

constexpr const char* kServiceListFile = "srvlst";

// One parsed entry, held apart from varlib_glob until the whole file has been read.
struct stored_service {
  uint16_t id;
  std::string name;
};

// The entries of an accepted file; false when they do not fit in it.
bool parse_services(const std::vector<uint8_t>& file, uint16_t* counter, std::vector<stored_service>* out) {
  // Starts behind the version and CRC, which varlib_load_file has already checked.
  Reader in(file, kServCountOffset);
  const auto count = in.get16();
  const auto stored_counter = in.get16();
  if (!count || !stored_counter) return false;
  // With a count of 3 but bytes for only two entries, the third get16 gives nothing and the whole
  // list is refused.
  for (uint16_t i = 0; i < *count; ++i) {
    const auto id = in.get16();
    const auto name = id ? in.get_text() : std::nullopt;
    if (!name) return false;
    // The text from get_text points into the file's bytes, so it is copied to outlive them.
    out->push_back({*id, std::string(*name)});
  }
  *counter = *stored_counter;
  return true;
}

}  // namespace

// Parses into a local list first, so a file cut short leaves varlib_glob unchanged. An absent file
// comes back from varlib_load_file without bytes and counts as an empty list, not an error.
int OpenServList() {
  char path[VARLIB_PATH_SIZE];
  if (varlib_file_path(kServiceListFile, path) < 0) return VARLIB_ERR_SERVICE_LIST;
  auto loaded = varlib_load_file(path);
  if (!loaded) return VARLIB_ERR_SERVICE_LIST;
  // Only the two known layouts hold services; any other version is empty,
  // as for the scope files.
  if (loaded->bytes.empty() ||
      (loaded->version != kVersion2 && loaded->version != kVersionWritten))
    return 0;

  uint16_t counter = 0;
  std::vector<stored_service> services;
  if (!parse_services(loaded->bytes, &counter, &services)) return VARLIB_ERR_SERVICE_LIST;
  varlib_glob.servicelist_counter = counter;
  for (stored_service& stored : services) {
    service_list_item& item = varlib_glob.servicelist.emplace_back();
    item.id = stored.id;
    item.name = std::move(stored.name);
    ++varlib_glob.servicelist_counter;
  }
  return 0;
}

int SaveServiceList() {
  TRACE(VARLIB, "Save Service List");
  // The buffer is sized exactly before writing: one service named "shop" takes 8 + 2 + 4 + 1 = 15
  // bytes, the last being the NUL.
  std::size_t size = kServFirstEntry;
  for (const service_list_item& item : varlib_glob.servicelist) size += kServIdSize + item.name.size() + 1;
  std::vector<uint8_t> buf;
  try {
    buf.resize(size);
  } catch (const std::bad_alloc&) {
    return VARLIB_ERR_MEMORY;
  }

  // Leaves the first four bytes alone, because varlib_save_file stamps the version and CRC there.
  Writer out(buf, kServCountOffset);
  bool fits = out.put16(static_cast<uint16_t>(varlib_glob.servicelist.size())) &&
              out.put16(static_cast<uint16_t>(varlib_glob.servicelist_counter));
  for (const service_list_item& item : varlib_glob.servicelist)
    fits = fits && out.put16(item.id) && out.put_text(item.name);
  // The end position must match the computed size, or the file would carry a tail that no entry
  // wrote.
  if (!fits || out.pos() != buf.size()) return VARLIB_ERR_FILE_WRITE;

  char path[VARLIB_PATH_SIZE];
  if (const int rc = varlib_file_path(kServiceListFile, path); rc < 0) return rc;
  return varlib_save_file(path, buf);
}
