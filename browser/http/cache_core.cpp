// Elements in their slots: finding, creating with room made, validating,
// updating and removing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "browser/http/cache.h"
#include "browser/http/cache_state.h"
#include "platforms/terminal/datetime/datetime.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/var_text_reader.h"
#include "browser/http/cache_screens.h"
#include "utils/tracelog/tracelog.h"

namespace {

constexpr std::string_view kEmbedded = "emb://";

// The address without its service prefix ("name://" before "/path").
std::string_view without_service(std::string_view uri) {
  const auto at = uri.find(":///");
  if (at != std::string_view::npos && uri.substr(0, kEmbedded.size()) != kEmbedded) return uri.substr(at + 3);
  return uri;
}

bool same_service(const cache_elem& elem, const char* service) {
  return service != nullptr && std::strncmp(elem.service_id, service, CACHE_SERVICE_ID_SIZE) == 0;
}

// The element of the page being shown, if any.
const cache_elem* current_page(const char* service) {
  char uri[CACHE_URI_SIZE];
  if (!common_read_var_text(var_scope_ref::system, "cvbr.current_uri", uri)) return nullptr;
  // The fragment is cut off before the lookup. The view has no terminating zero at that point,
  // hence the copy into a string.
  const std::string_view page(uri, std::strcspn(uri, "#"));
  const std::string text(page);
  return cache_find_by_uri(text.c_str(), service);
}

int count_elements() {
  return static_cast<int>(std::count_if(cache_glob().slots.begin(), cache_glob().slots.end(),
                                        [](const auto& e) { return e != nullptr; }));
}

}  // namespace

cache_elem* cache_slot(int slot) {
  if (slot < 0 || slot >= static_cast<int>(CACHE_SLOTS)) return nullptr;
  // The slot keeps ownership; the pointer is good only until the element is removed.
  return cache_glob().slots[static_cast<std::size_t>(slot)].get();
}

bool cache_file_name(int cache_id, const char* suffix, char* out, std::size_t size) {
  // Emptied before the range check, so that a caller who ignores the result finds an empty path
  // and not old bytes.
  if (size > 0) out[0] = 0;
  if (cache_id < 0 || cache_id >= static_cast<int>(CACHE_SLOTS)) {
    TRACE(CACHE, "Wrong cache_id %d", cache_id);
    return false;
  }
  char name[32];
  std::snprintf(name, sizeof name, "c%08d%s", cache_id, suffix != nullptr ? suffix : "");
  return FileOpFileName(ST_HTTP_CACHE, name, out, static_cast<int>(size)) == 0;
}

uint32_t cache_utc_now() {
  uint64_t local = 0;
  int zone = 0;
  // Without a clock the time is 0, while an unreadable zone only counts as zone 0.
  if (GetCurLocTime(&local) != 0) return 0;
  if (GetCurTimezone(&zone) != 0) zone = 0;
  // The clock's value is divided by 100 to get seconds and the zone is taken in hours, so zone 2
  // subtracts 7200. The sum is signed because it may fall below zero, which the next line turns
  // into 0.
  const int64_t utc = static_cast<int64_t>(local / 100) - static_cast<int64_t>(zone) * 3600;
  return utc > 0 ? static_cast<uint32_t>(utc) : 0;
}

cache_elem* cache_find_by_uri(const char* uri, const char* service) {
  if (uri == nullptr) return nullptr;
  const std::string_view wanted = without_service(uri);
  // An embedded element matches on its address alone, whatever service asks; others need the
  // service to match as well, so two services can each hold their own copy of one address.
  const bool embedded = wanted.substr(0, kEmbedded.size()) == kEmbedded;
  for (auto& slot : cache_glob().slots) {
    if (slot == nullptr || slot->uri != wanted) continue;
    if (embedded || same_service(*slot, service)) return slot.get();
  }
  return nullptr;
}

int full_percents() {
  const int count = count_elements();
  if (count < 2) return 0;
  // Rounded down, so with 192 slots 143 elements give 74 and 144 give 75, the first count above
  // the limit of 74 in cache_find_create. Only a full table gives 100.
  int percents = count * 100 / static_cast<int>(CACHE_SLOTS);
  char storage_text[16];
  // No limit when the storage is not set or 0.
  const long storage = common_read_var_text(var_scope_ref::system, "cvbr.cache.storage", storage_text)
                           ? std::strtol(storage_text, nullptr, 10)
                           : 0;
  if (storage > 0) {
    uint64_t total = 0;
    for (const auto& slot : cache_glob().slots)
      if (slot != nullptr) total += slot->el_size;
    // The storage limit is in units of 1024 bytes: 393216 bytes against a storage of 512 give 75.
    // The larger of the two percentages counts, and the cap below keeps the result within an int.
    const uint64_t by_size = total * 100 / static_cast<uint64_t>(storage) / 1024;
    percents = std::max<int64_t>(percents, static_cast<int64_t>(std::min<uint64_t>(by_size, 100000)));
  }
  TRACE(CACHE, "HTTP cache size/num of recources: %d/%d", percents, count);
  if (percents >= 100) {
    if (count >= static_cast<int>(CACHE_SLOTS))
      TRACE(CACHE, "HTTP cache - maximal number of cached resources is reached");
    else
      TRACE(CACHE, "HTTP cache is full");
  }
  return percents;
}

zuk::Result<cache_elem*> cache_find_create(const char* uri, const char* service) {
  if (uri == nullptr) return zuk::Error{HTTP_ERR_NOT_CACHED};
  const std::string_view address = without_service(uri);
  // The idle page belongs to the system service whoever asks for it, so it has to be settled
  // before the lookup, or each service would get its own copy.
  if (address == CACHE_IDLE_PAGE) service = CACHE_SYSTEM_SERVICE;
  if (cache_elem* found = cache_find_by_uri(uri, service)) return found;
  auto& slots = cache_glob().slots;
  int percents = full_percents();
  // The first, mild step drops only elements that are not cacheable and that nothing is loading,
  // requesting or showing.
  if (percents > 74) {
    TRACE(CACHE, "HTTP cache is about full - remove 'uncachable' resources");
    const cache_elem* page = current_page(service);
    for (auto& slot : slots) {
      cache_elem* e = slot.get();
      if (e != nullptr && !e->is_cacheable && !e->is_loading && !e->is_loaded && !e->is_requested && e != page)
        cache_remove(e, HTTP_ERR_NOT_CACHED);
    }
    percents = full_percents();
  }
  if (percents > 99) {
    TRACE(CACHE, "HTTP cache is full - clean some resources");
    // The second step also takes usable elements, but only those of other services and not the
    // system's. It goes in slot order, not by age, and stops as soon as the fullness is below 100.
    for (std::size_t n = 0; n < CACHE_SLOTS && percents > 99; ++n) {
      cache_elem* e = slots[n].get();
      if (e == nullptr || same_service(*e, service) || same_service(*e, CACHE_SYSTEM_SERVICE)) continue;
      // A pending request points at it: its reply must find it in place.
      if (e->is_requested) continue;
      cache_remove(e, HTTP_ERR_NOT_CACHED);
      percents = full_percents();
    }
    if (percents > 99) return zuk::Error{HTTP_ERR_CACHE_LIMIT};
  }
  TRACE(CACHE, "Not cached yet: %s", uri);
  const auto free_slot = std::find(slots.begin(), slots.end(), nullptr);
  if (free_slot == slots.end()) return zuk::Error{HTTP_ERR_CACHE_LIMIT};
  // The slot is filled last, so running out of memory leaves it free.
  try {
    auto elem = std::make_unique<cache_elem>();
    elem->cache_id = static_cast<uint8_t>(free_slot - slots.begin());
    elem->is_cacheable = true;
    // Until cache_update clears this flag, cache_validate answers -2 and the element is not used
    // as it is.
    elem->is_loading = true;
    elem->uri = std::string(address.substr(0, CACHE_URI_SIZE - 1));
    if (service != nullptr) std::memcpy(elem->service_id, service, strnlen(service, CACHE_SERVICE_ID_SIZE - 1));
    *free_slot = std::move(elem);
  } catch (const std::bad_alloc&) {
    return zuk::Error{HTTP_ERR_MEMORY};
  }
  return free_slot->get();
}

int cache_validate(const cache_elem* elem) {
  if (!elem->is_cacheable) return -1;
  // Comes before the expiry test, so even a permanent element is fetched while its content is
  // still on the way.
  if (elem->is_loading || elem->is_requested) return -2;
  if (elem->is_permanent || elem->expires > cache_utc_now()) return 0;
  return -2;
}

int cache_update(cache_elem* elem) {
  // The flags must change before the write, since the descriptor is made from the element. They
  // stay changed when the write fails.
  elem->is_loading = false;
  elem->is_loaded = true;
  return cache_desc_write(elem->cache_id);
}

void cache_remove(cache_elem* elem, int code) {
  if (elem == nullptr || elem->cache_id >= CACHE_SLOTS) return;
  cache_state& g = cache_glob();
  auto& slot = g.slots[elem->cache_id];
  // Acts only on the element that its slot really holds, so a stale slot number cannot free
  // another one.
  if (slot.get() != elem) return;
  cache_closefd(elem);
  std::memset(elem->hash, 0, sizeof elem->hash);
  // Taken now because the number is still needed once the slot is empty. The element itself lives
  // until the function returns.
  const int id = elem->cache_id;
  // Empties the slot before the index is touched: cache_desc_write then finds no element there and
  // writes a free descriptor.
  std::unique_ptr<cache_elem> owned = std::move(slot);
  // With other codes only the memory is given up; the file and its descriptor stay on disk.
  if (code == HTTP_ERR_NOT_CACHED || code == HTTP_ERR_INVALID_TML || code == HTTP_ERR_INVALID_IML) {
    // The free descriptor goes first, so that after a power cut no element
    // points at a removed file; it is written whenever the file still holds
    // one for the slot, a loading element's included.
    const auto on_disk = std::span(g.image).subspan(cache_desc_offset(static_cast<std::size_t>(id)), CACHE_DESC_SIZE);
    // Compared with the index image so that a slot already free there costs no write.
    const cache_desc_bytes free_desc = cache_desc_free();
    // Files of a slot the index still names stay when the index cannot be changed.
    if (!std::equal(on_disk.begin(), on_disk.end(), free_desc.begin()) && cache_desc_write(id) != 0) return;
    char path[FILEOP_MAX_NAME + 1];
    if (cache_file_name(id, nullptr, path, sizeof path)) FileOpFileRemove(path);
    (void)screen_desc_remove(id);
  }
}
