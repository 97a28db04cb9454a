// Directory listing. The host's "." and ".." are listed like any other entry.
#include <dirent.h>

#include <cstring>

#include "platforms/simulator/simulation/api/psy_file.h"
#include "platforms/simulator/simulation/psy_file_path.h"
#include "platforms/simulator/simulation/psy_file_state.h"

using namespace zuk::sim;

namespace {

// Walks a host directory one entry per call. psyFileFindFirst opens it, returns the first name and
// stores the open listing under an identifier; psyFileFindNext continues from there, and
// psyFileFindClose ends the search. Names are cut to PSY_FILE_MAX_PATH characters, so the caller's
// buffer needs one byte more.
void copy_name(char* out, const char* name) {
  std::size_t n = std::strlen(name);
  if (n > PSY_FILE_MAX_PATH) n = PSY_FILE_MAX_PATH;
  std::memcpy(out, name, n);
  out[n] = '\0';
}

}  // namespace

int16_t psyFileFindFirst(const char* dirName, char* fileFound, uint32_t* searchId) {
  if (dirName == nullptr || fileFound == nullptr || searchId == nullptr) {
    return ERR_INVALID_PARAMETER;
  }
  auto host = convert_path(dirName, psy_dir);
  if (!host) return static_cast<int16_t>(host.error());
  Listing listing(::opendir(host->c_str()));
  if (!listing) {
    psy_file_note_errno();
    return PSY_FILE_ERR_NOT_FOUND;
  }
  const dirent* entry = ::readdir(listing.get());
  if (entry == nullptr) return PSY_FILE_ERR_NOT_FOUND;
  copy_name(fileFound, entry->d_name);
  *searchId = psy_file_state().searches.add(std::move(listing));
  return 0;
}

int16_t psyFileFindNext(char* fileFound, uint32_t searchId) {
  if (fileFound == nullptr) return ERR_INVALID_PARAMETER;
  Listing* listing = psy_file_state().searches.find(searchId);
  if (listing == nullptr) return PSY_FILE_ERR_BAD_FID;
  const dirent* entry = ::readdir(listing->get());
  // The listing stays in the table after its last entry, holding its identifier until
  // psyFileFindClose.
  if (entry == nullptr) return PSY_FILE_ERR_NO_MORE_ENTRIES;
  copy_name(fileFound, entry->d_name);
  return 0;
}

int16_t psyFileFindClose(uint32_t searchId) {
  // The listing taken out is dropped at once; an unknown identifier changes nothing and still
  // answers 0.
  psy_file_state().searches.take(searchId);
  return 0;
}
