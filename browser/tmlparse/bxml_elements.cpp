// Element peeking and skipping.
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/bxml_trace.h"

#include <cstring>
#include <vector>

namespace {

// Steps over an inline string (p on STR_I) up to and including its 0 byte.
bool skip_inline_string(tml_parser_state* ps) {
  const std::size_t room = static_cast<std::size_t>(ps->limit - ps->p) - 1;
  const void* zero = std::memchr(ps->p + 1, 0, room);
  if (zero == nullptr) return false;
  ps->p = static_cast<uint8_t*>(const_cast<void*>(zero)) + 1;
  return true;
}

// Steps over an opaque (p on OPAQUE): its length and that many bytes.
bool skip_opaque(tml_parser_state* ps) {
  uint8_t* const start = ps->p;
  ++ps->p;
  uint32_t length = 0;
  if (parse_uintvar(ps, &length) != 0 || length > static_cast<std::size_t>(ps->limit - ps->p)) {
    ps->p = start;
    return false;
  }
  ps->p += length;
  return true;
}

// Steps over a tag byte and its attribute list, if any. Returns whether the
// element has content.
int skip_tag_and_attrs(tml_parser_state* ps, bool* has_content) {
  const uint8_t tag = *ps->p++;
  *has_content = (tag & BXML_TAG_CONTENT) != 0;
  if ((tag & BXML_TAG_ATTRS) == 0) return 0;
  for (;;) {
    if (ps->p >= ps->limit) return BXML_ERR_UNEXPECTED_END;
    if (*ps->p == BXML_END) break;
    if (const int rc = eat_attr(ps); rc != 0) return rc;
  }
  ++ps->p;
  return 0;
}

}  // namespace

// The whole get_elem, for what its inline common case hands over.
int bxml_detail::get_elem(tml_parser_state* ps) {
  uint8_t* at = ps->p;
  if (at >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  if (*at == BXML_END) return BXML_ELEM_END;
  if (*at == BXML_SWITCH_PAGE) {
    // The page byte and the tag after it must both lie inside the document.
    if (ps->limit - at < 3) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
    parse_set_codepage(at[1]);
    ps->p = at + 2;
  }
  const uint16_t code = static_cast<uint16_t>((parse_get_codepage() << 8) | (*ps->p & BXML_TAG_CODE));
  ps->elem_last = code;
  ps->elem_off = static_cast<uint32_t>(at - ps->content);
  ps->attr_last = 255;
  // A page-0 tag of code 1 would read as the END answer, and a caller would
  // take the tag for the END it steps over; no element has that code.
  if (code == BXML_ELEM_END) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  return code;
}

int eat_attr(tml_parser_state* ps) {
  uint8_t* const start = ps->p;
  if (ps->limit - start < 2) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  ps->p = start + 1;
  const uint8_t value = *ps->p;
  if (value == BXML_STR_I) {
    if (skip_inline_string(ps)) return 0;
  } else if (value == BXML_OPAQUE) {
    // An opaque value is stepped over whole, so that skipping an element
    // whose attribute holds one does not read its bytes as tokens.
    if (skip_opaque(ps)) return 0;
  } else if (value >= BXML_FIRST_VALUE_TOKEN) {
    ++ps->p;
    return 0;
  } else {
    ps->p = start;
    return BXML_FAIL(BXML_ERR_GET_STRING);
  }
  ps->p = start;
  return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
}

int eat_elem(tml_parser_state* ps) {
  // Iterative, with a count of open contents instead of recursion, so that
  // deep nesting in a hostile document cannot exhaust the stack.
  uint32_t open = 0;
  for (;;) {
    // p is on a tag byte here.
    if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
    bool has_content = false;
    if (const int rc = skip_tag_and_attrs(ps, &has_content); rc != 0) return BXML_FAIL(rc);
    if (has_content) ++open;
    // Content items up to the next tag, closing contents as their END comes.
    for (;;) {
      if (open == 0) return 0;
      if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
      const uint8_t b = *ps->p;
      if (b == BXML_END) {
        ++ps->p;
        --open;
      } else if (b == BXML_STR_I) {
        if (!skip_inline_string(ps)) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
      } else if (b == BXML_OPAQUE) {
        if (!skip_opaque(ps)) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
      } else if (b == BXML_SWITCH_PAGE) {
        // As in get_elem: the page applies to the tag that follows it.
        if (ps->limit - ps->p < 3) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
        parse_set_codepage(ps->p[1]);
        ps->p += 2;
        break;
      } else {
        break;
      }
    }
  }
}

namespace {

// One step of the walk to an element: over an END (closing the innermost
// open element), a text, an opaque, a page switch or a whole start tag.
// False when the document ends inside the step.
bool enclosing_walk_step(tml_parser_state* walk, std::vector<uint16_t>& open) {
  const uint8_t b = *walk->p;
  if (b == BXML_END) {
    if (!open.empty()) open.pop_back();
    ++walk->p;
    return true;
  }
  if (b == BXML_STR_I) return skip_inline_string(walk);
  if (b == BXML_OPAQUE) return skip_opaque(walk);
  if (b == BXML_SWITCH_PAGE) {
    if (walk->limit - walk->p < 3) return false;
    parse_set_codepage(walk->p[1]);
    walk->p += 2;
    return true;
  }
  const auto code = static_cast<uint16_t>((parse_get_codepage() << 8) | (b & BXML_TAG_CODE));
  bool has_content = false;
  if (skip_tag_and_attrs(walk, &has_content) != 0) return false;
  if (has_content) open.push_back(code);
  return true;
}

}  // namespace

uint16_t bxml_enclosing_element(const tml_parser_state* ps, const uint8_t* from, uint32_t offset) {
  constexpr uint16_t kNone = 65535;
  if (ps == nullptr || ps->content == nullptr || from < ps->content || from > ps->limit) return kNone;
  const uint8_t page = parse_get_codepage();
  parse_set_codepage(0);
  tml_parser_state walk = *ps;
  walk.p = const_cast<uint8_t*>(from);
  std::vector<uint16_t> open;
  uint16_t found = kNone;
  while (walk.p < walk.limit) {
    const auto at = static_cast<uint32_t>(walk.p - walk.content);
    if (at >= offset) {
      if (at == offset && !open.empty()) found = open.back();
      break;
    }
    if (!enclosing_walk_step(&walk, open)) break;
  }
  parse_set_codepage(page);
  return found;
}
