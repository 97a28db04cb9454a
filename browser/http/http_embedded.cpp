// Installing the embedded pages from the terminal's files into the cache.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "browser/http/cache.h"
#include "browser/http/http_client.h"
#include "browser/services/services.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/errors.h"
#include "utils/files/file_io.h"
#include "utils/tracelog/tracelog.h"

namespace {

constexpr std::string_view kEmbeddedScheme = "emb://";
// Names this long or longer are listed without the scheme.
constexpr std::size_t kEmbeddedNameMax = 74;
// Room for a name the directory walk hands out.
constexpr std::size_t kFoundNameSize = 260;

struct static_page {
  std::string href;
  uint8_t kind;
};

int32_t content_type_of(uint8_t kind) {
  switch (kind) {
    case HTTP_LINK_TML: return CONTENT_TYPE_TML;
    case HTTP_LINK_STYLESHEET: return CONTENT_TYPE_CSS;
    case HTTP_LINK_IMAGE_LIB: return CONTENT_TYPE_IMAGELIB;
    // Any other kind of link is stored as a plain image.
    default: return CONTENT_TYPE_IMAGE;
  }
}

// The file of an embedded address, in the embedded directory.
bool embedded_path(std::string_view href, char (&path)[FILEOP_MAX_NAME + 1]) {
  if (href.substr(0, kEmbeddedScheme.size()) == kEmbeddedScheme) href.remove_prefix(kEmbeddedScheme.size());
  const std::string name(href);
  return FileOpFileName(ST_EMB_APP, name.c_str(), path, sizeof path) == 0;
}

// Only the name is lowered, so the suffix must be given in lower case: "MENU.TML" matches ".tml".
bool ends_with_lower(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const auto tail = name.substr(name.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

void add_unique(std::vector<static_page>& pages, std::string href, uint8_t kind) {
  // Addresses are compared exactly, case included; the first entry keeps its place and kind.
  const bool listed = std::any_of(pages.begin(), pages.end(), [&](const static_page& p) { return p.href == href; });
  if (!listed) pages.push_back({std::move(href), kind});
}

// The pages to install: the browser's own, then the directory's.
int list_pages(std::vector<static_page>& pages) {
  char dir[FILEOP_MAX_NAME + 1];
  if (FileOpDirPath(ST_EMB_APP, dir, sizeof dir) != 0) return HTTP_ERR_FILE_OPEN;
  char found[kFoundNameSize] = {};
  uint32_t search = 0;
  // A directory with nothing to find fails the whole listing, before even the browser's own pages
  // are added.
  if (FileOpFileFindFirst(dir, found, &search) != 0) return HTTP_ERR_FILE_OPEN;
  try {
    // Added before the walk, so they are installed first, and the walk finding the same names adds
    // no second entry.
    for (const http_own_page& own : HTTP_OWN_PAGES) add_unique(pages, std::string(own.href), own.kind);
    // The first name is already in hand from FindFirst. A continue jumps to the loop's condition,
    // so a skipped file still moves the search on.
    do {
      const std::string_view name(found, strnlen(found, sizeof found));
      uint8_t kind = 0;
      if (ends_with_lower(name, ".tml"))
        kind = HTTP_LINK_TML;
      else if (ends_with_lower(name, ".css"))
        kind = HTTP_LINK_STYLESHEET;
      else
        continue;
      // The scheme adds 6 characters: a name of 73 becomes an address of 79, while one of 74 is
      // listed bare.
      if (name.size() >= kEmbeddedNameMax) {
        TRACE(HTTP_CLIENT, "Embedded resource name is too long");
        add_unique(pages, std::string(name), kind);
      } else {
        add_unique(pages, std::string(kEmbeddedScheme) + std::string(name), kind);
      }
    } while (FileOpFileFindNext(found, search) == 0);
  } catch (const std::bad_alloc&) {
    // The search is closed on this path as well, since the function returns before the common
    // close.
    FileOpFileFindClose(search);
    return HTTP_ERR_EMBEDDED;
  }
  FileOpFileFindClose(search);
  return 0;
}

const char* embedded_service() {
  // With no current service, as can be the case at power-on, the pages belong to the system
  // service.
  const char* current = ServiceGetCurrent();
  return current != nullptr ? current : CACHE_SYSTEM_SERVICE;
}

}  // namespace

int install_static_link(tml_resource_struct* link) {
  const std::string_view href(link->href, strnlen(link->href, sizeof link->href));
  const std::string address(href);
  cache_elem* existing = cache_find_by_uri(address.c_str(), embedded_service());
  // An element that is still usable is kept, and its file is not read again.
  if (existing != nullptr && cache_validate(existing) == 0) return 0;
  char path[FILEOP_MAX_NAME + 1];
  // Checked before cache_find_create, so that a missing file leaves no empty element behind. The 4
  // is no failure: the caller goes on with the element it has.
  if (!embedded_path(href, path) || !FileOpFileExist(path)) return existing != nullptr ? 4 : HTTP_ERR_FILE_OPEN;
  auto created = cache_find_create(address.c_str(), embedded_service());
  if (!created) return created.error();
  cache_elem* elem = created.value();
  void* data = nullptr;
  uint32_t size = 0;
  int rc = file_read(path, &data, &size);
  if (rc == 0) {
    // Must be set before cache_store, which picks the compiler or the plain save by content type.
    elem->content_type = content_type_of(link->rev);
    elem->is_permanent = true;
    elem->is_cacheable = true;
    rc = cache_store(elem, static_cast<uint8_t*>(data), size);
    // The element is updated in the cache only after its data is stored.
    if (rc == 0) rc = cache_update(elem);
  } else {
    rc = HTTP_ERR_FILE_OPEN;
  }
  // The buffer belongs to this function, also after cache_store; when the read failed it may still
  // be null, which free accepts.
  std::free(data);
  // An element whose store or update failed is not left in the cache to be found as if complete.
  if (rc != 0) cache_remove(elem, HTTP_ERR_NOT_CACHED);
  return rc;
}

bool http_is_own_page(std::string_view href) {
  return std::any_of(std::begin(HTTP_OWN_PAGES), std::end(HTTP_OWN_PAGES),
                     [href](const http_own_page& own) { return own.href == href; });
}

int http_install_embedded() {
  std::vector<static_page> pages;
  // Listed before the purge, so that an unreadable directory leaves the cached pages as they are.
  if (const int rc = list_pages(pages); rc != 0) {
    TRACE(HTTP_CLIENT, "%s", cvbr_strerror(rc));
    return rc;
  }
  cache_purge_embedded();
  bool all_zero = true;
  for (const auto& page : pages) {
    tml_resource_struct link{};
    // At most one byte less than the array is copied into the zeroed link, so the address stays
    // terminated.
    std::memcpy(link.href, page.href.data(), std::min(page.href.size(), sizeof link.href - 1));
    link.rev = page.kind;
    const int rc = install_static_link(&link);
    // One failed page ends the install: cache_revert_embedded runs in place of the cleanup, and
    // the pages after it are not tried.
    if (rc < 0) {
      cache_revert_embedded();
      TRACE(HTTP_CLIENT, "%s: %s", page.href.c_str(), cvbr_strerror(rc));
      return rc;
    }
    // A page whose file is missing (4) does not stop the install, but the cleanup is told that not
    // every page was installed from its file or still usable.
    if (rc != 0) all_zero = false;
  }
  cache_cleanup_embedded(all_zero ? 1 : 0);
  return 0;
}

int http_check_embedded() {
  // One of these files is enough for 1; their contents are not looked at.
  for (const char* name : {"e_bw.tml", "e_medium.tml", "e_large.tml", "e_xlarge.tml"}) {
    char path[FILEOP_MAX_NAME + 1];
    if (FileOpFileName(ST_EMB_APP, name, path, sizeof path) == 0 && FileOpFileExist(path)) return 1;
  }
  return 0;
}
