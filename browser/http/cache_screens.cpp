#include "browser/http/cache_screens.h"

#include <cstring>
#include <new>

namespace {

// Names compare in their first 32 characters, as the records keep them.
bool same_name(const cache_screen& screen, const char* name) {
  return std::strncmp(screen.name, name, CACHE_SCREEN_NAME_SIZE) == 0;
}

}  // namespace

int http_store_tml(cache_elem* elem, const char* scr_name, const void* buf, uint32_t len) {
  if (elem == nullptr || scr_name == nullptr) return HTTP_ERR_MEMORY;
  cache_tml& table = elem->table;
  for (const cache_screen& screen : table.screens) {
    if (same_name(screen, scr_name)) return HTTP_ERR_SCREEN_EXISTS;
  }
  // No data file is kept yet: bytes handed over could not be stored, and
  // registering them would promise data that is not there.
  if (buf != nullptr) return HTTP_ERR_DATA_FILE_OPEN;
  // The offsets are 32-bit: a part that would end beyond them cannot be read back.
  if (len > UINT32_MAX - table.size) return HTTP_ERR_MEMORY;
  try {
    if (table.screens.size() == table.screens.capacity())
      table.screens.reserve(table.screens.size() + CACHE_TML_GROWTH);
    cache_screen& screen = table.screens.emplace_back();
    screen.offset = table.size;
    screen.length = len;
    std::memcpy(screen.name, scr_name, strnlen(scr_name, CACHE_SCREEN_NAME_SIZE));
  } catch (const std::bad_alloc&) {
    return HTTP_ERR_MEMORY;
  }
  table.size += len;
  return 0;
}
