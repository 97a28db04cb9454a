// The document head: its base address, links, defaults and default error.
#include <cstring>
#include <new>

#include "browser/tmlparse/bxml_attr_table.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/page_cache.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_decl.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "utils/common/container_of.h"

namespace {

constexpr bxml_token_choice kLinkKinds[] = {{attrvalue_stylesheet, HTTP_LINK_STYLESHEET},
                                            {attrvalue_text_tml, HTTP_LINK_TML},
                                            {attrvalue_image_lib, HTTP_LINK_IMAGE_LIB}};

// A link's address: not empty (-32308).
int link_address(tml_parser_state*, const char* href) {
  return href[0] == '\0' ? BXML_ERR_ATTR_VALUE : 0;
}

// Looks for `base` among the head's children without reading anything else.
int find_base(tml_parser_state* ps) {
  // The search runs on a copy of the state, so on success `p` still stands on the first child and
  // parse_head can read the head from there. It comes first because a link may stand before the
  // `base` it is resolved against. The code page is not part of the copy and is restored on its
  // own.
  tml_parser_state walk = *ps;
  const uint8_t page = parse_get_codepage();
  int rc = 0;
  for (;;) {
    const int code = get_elem(&walk);
    if (code < 0) {
      rc = code;
      break;
    }
    if (code == BXML_ELEM_END) break;
    if (code != element_base) {
      if ((rc = eat_elem(&walk)) != 0) break;
      continue;
    }
    const uint8_t tag = tml_take_tag(&walk);
    if (!tml_has_attrs(tag) || tml_has_content(tag)) {
      rc = BXML_ERR_SCHEME;
      break;
    }
    const char* href = nullptr;
    bxml_attr row = bxml_attr::text(attr_href, &href, URL_MAX_LENGTH);
    if ((rc = bxml_read_one_attr(&walk, row)) != 0) {
      // An attribute list that ends without an href gives BXML_ELEM_END, which is turned into an
      // attribute error here.
      rc = rc == BXML_ELEM_END ? BXML_ERR_ATTR : rc;
      break;
    }
    // The base is built in a local buffer and copied over only when url_base succeeds, so a bad
    // href leaves ps->base_url as it was. The search then stops: the first `base` counts, and
    // parse_head skips over them all.
    char base[URL_MAX_LENGTH + 1] = {};
    if (url_base(base, href) != 0) {
      rc = BXML_ERR_ATTR_VALUE;
      break;
    }
    std::memcpy(ps->base_url, base, sizeof base);
    break;
  }
  parse_set_codepage(page);
  if (rc != 0) {
    // The report shows where the search stopped.
    ps->p = walk.p;
    ps->elem_last = walk.elem_last;
    ps->elem_off = walk.elem_off;
    ps->attr_last = walk.attr_last;
    return BXML_FAIL(rc);
  }
  return 0;
}

bool link_known(const list_head* head, const char* href) {
  for (const list_head* n = head->next; n != head; n = n->next) {
    if (std::strcmp(ZUK_CONTAINER_OF(n, const tml_resource_struct, list)->href, href) == 0) return true;
  }
  return false;
}

// Resolves an address against the base and queues it once. An empty href succeeds and adds
// nothing; parse_link has refused it earlier, but images come here through tml_add_link.
int add_link(tml_parser_state* ps, const char* href, uint8_t rev) {
  if (href[0] == '\0') return 0;
  char resolved[URL_MAX_LENGTH + 1] = {};
  if (url_follow_link(ps->base_url, href, resolved) != 0) return BXML_FAIL(BXML_ERR_RUNTIME);
  // The fragment goes before the lookup, so links to "a.tml#x" and "a.tml#y" share one entry for
  // "a.tml".
  if (char* hash = std::strchr(resolved, '#'); hash != nullptr) *hash = '\0';
  // An address cut to the link's room would fetch another document.
  const std::size_t length = std::strlen(resolved);
  // A length equal to the array size is refused too, since the copy below also needs room for the
  // closing null.
  if (length >= sizeof tml_resource_struct::href) return BXML_FAIL(BXML_ERR_RUNTIME);
  list_head* head = &tml_priv(ps)->link_head;
  // The first entry for an address keeps its `rev`; a later link of another kind does not change
  // it.
  if (link_known(head, resolved)) return 0;
  auto* link = new tml_resource_struct{};
  std::memcpy(link->href, resolved, length + 1);
  link->rev = rev;
  list_add_tail(&link->list, head);
  return 0;
}

int parse_link(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag) || tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* href = nullptr;
  uint8_t rev = HTTP_LINK_UNKNOWN;
  // The link's kind comes from the last `rel` or `rev` that names one.
  bxml_attr rows[] = {
      bxml_attr::text(attr_href, &href, URL_MAX_LENGTH).once().check(link_address).required(),
      bxml_attr::text(attr_charset, nullptr, 32),
      bxml_attr::text(attr_type, nullptr, 32),
      bxml_attr::token(attr_rel, &rev, kLinkKinds).lenient(),
      bxml_attr::token(attr_rev, &rev, kLinkKinds).lenient(),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  if (const int rc = add_link(ps, href, rev); rc != 0) {
    // Reading the attributes may have ended on another one, so attr_last is set back for the
    // report to name href.
    ps->attr_last = attr_href;
    return BXML_FAIL(rc);
  }
  return 0;
}

int parse_defaults(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag) || tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  tml_private* priv = tml_priv(ps);
  bxml_attr rows[] = {bxml_attr::valref(attr_cancel, &priv->default_cancel),
                      bxml_attr::valref(attr_menu, &priv->default_menu)};
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  return 0;
}

// The head's error screen: checked once without writing, and remembered.
int parse_default_error(tml_parser_state* ps) {
  tml_private* priv = tml_priv(ps);
  uint8_t* const at = ps->p;
  const uint32_t flags = priv->flags;
  priv->flags |= TML_FLAG_CHECK_ONLY;
  const int rc = parse_next_screen(ps);
  // The whole flag word is put back before rc is looked at, so the check-only mode ends on failure
  // too.
  priv->flags = flags;
  if (rc != 0) return BXML_FAIL(rc);
  // This points into the page's own bytes, at the element's tag, so it holds only while the
  // content buffer does. A later `error` in the head replaces it.
  priv->default_error = at;
  return 0;
}

}  // namespace

int parse_head(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if (tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  // A head without content has no END to step over.
  if (!tml_has_content(tag)) return 0;
  if (const int rc = find_base(ps); rc != 0) return BXML_FAIL(rc);
  for (;;) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == BXML_ELEM_END) break;
    int rc = 0;
    switch (code) {
      case element_base:
        rc = eat_elem(ps);
        break;
      case element_link:
        rc = parse_link(ps);
        break;
      case element_defaults:
        rc = parse_defaults(ps);
        break;
      case element_error:
        rc = parse_default_error(ps);
        break;
      default:
        return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    }
    if (rc != 0) return BXML_FAIL(rc);
  }
  // get_elem leaves `p` on the END it reports, so it is stepped over here.
  ++ps->p;
  return 0;
}

int tml_add_link(tml_parser_state* ps, const char* href, uint8_t rev) { return add_link(ps, href, rev); }
