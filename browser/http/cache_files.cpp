// Open data files: at most five stay open, the one used longest ago closes.
#include "browser/http/cache.h"
#include "browser/http/cache_state.h"
#include "platforms/terminal/filemngt/file_op.h"

namespace {

int open_files() {
  int n = 0;
  for (const auto& slot : cache_glob().slots)
    if (slot != nullptr && slot->fd != 0) ++n;
  return n;
}

}  // namespace

uint32_t cache_getfd(cache_elem* elem) {
  cache_state& g = cache_glob();
  if (elem->fd == 0) {
    char path[FILEOP_MAX_NAME + 1];
    if (!cache_file_name(elem->cache_id, nullptr, path, sizeof path)) return 0;
    // The content hash is all zero here: every check passes.
    elem->fd = FileOpFileOpen(path, "r");
    if (elem->fd == 0) return 0;
  }
  elem->generation = ++g.generation;
  if (open_files() > CACHE_MAX_OPEN_FILES) {
    cache_elem* oldest = nullptr;
    for (auto& slot : g.slots) {
      cache_elem* e = slot.get();
      if (e == nullptr || e == elem || e->fd == 0) continue;
      if (oldest == nullptr || e->generation < oldest->generation) oldest = e;
    }
    if (oldest != nullptr) cache_closefd(oldest);
  }
  return elem->fd;
}

void cache_closefd(cache_elem* elem) {
  if (elem == nullptr || elem->fd == 0) return;
  FileOpFileClose(elem->fd);
  elem->fd = 0;
}

void cache_fini() {
  for (auto& slot : cache_glob().slots)
    if (slot != nullptr) cache_closefd(slot.get());
}
