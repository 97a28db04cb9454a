// Style sheets come through the page cache: the embedded one first, then
// the document's linked sheets.
#include <cstdlib>
#include <memory>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/css_sheet.h"
#include "browser/tmlparse/page_cache.h"
#include "utils/common/c_free.h"
#include "utils/common/container_of.h"

int load_css_file(const char* uri, list_head* css_list) {
  uint8_t* raw = nullptr;
  const int len = page_cache_uri2data(uri, &raw);
  // Takes over the buffer before any check, so that every return frees it.
  const std::unique_ptr<uint8_t, zuk::CFree> data(raw);
  if (len < 0) return BXML_FAIL(BXML_ERR_CSS_READ);
  // An empty sheet is no failure: it just adds no rules.
  if (len == 0 || data == nullptr) return 0;
  const int rc = parse_css(std::string_view(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(len)),
                           css_list, uri);
  return rc == 0 ? 0 : BXML_FAIL(rc);
}

int css_load(list_head* link_list, list_head* css_list) {
  // A failure here does not end the load: the linked sheets are still tried, and rules already
  // appended stay in the list.
  int first = load_css_file(CSS_EMBEDDED_URI, css_list);
  for (list_head* node = link_list->next; node != link_list; node = node->next) {
    tml_resource_struct* link = ZUK_CONTAINER_OF(node, tml_resource_struct, list);
    if (link->rev != HTTP_LINK_STYLESHEET) continue;
    int rc = page_cache_retrieve_link(link);
    if (rc < 0) {
      rc = BXML_FAIL(BXML_ERR_CSS_HTTP);
    } else {
      rc = load_css_file(link->href, css_list);
    }
    // Keeps the earliest failure: results 0, BXML_ERR_CSS_HTTP, BXML_ERR_CSS_READ return
    // BXML_ERR_CSS_HTTP.
    if (first == 0) first = rc;
  }
  return first;
}
