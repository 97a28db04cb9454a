// Inline text: white space collapsed or kept, and the characters the
// terminal's fonts draw differently mapped.
#include <cstring>
#include <string>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_css_copy.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_content.h"

namespace {

// Turns one inline string of the document into a text record. Outside `pre`, runs of white space
// shrink to one space and are dropped at the start of a line or before the enclosing element's
// END. The line-start flag in the private state links this to the tables and log views, which set
// it for the text that follows.
constexpr uint8_t kNoBreakSpace = 0xA0;

bool text_is_whitespace(uint8_t c) {
  return c < 0x80 && (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r');
}

// As the attribute reader maps them: no-break space to space, 0x80 to 0x1F.
char text_char(uint8_t c) {
  if (c == kNoBreakSpace) return ' ';
  if (c == 0x80) return 0x1F;
  return static_cast<char>(c);
}

}  // namespace

int content_text(tml_parser_state* ps, const css_style& style) {
  uint8_t* const start = ps->p + 1;
  const void* zero = std::memchr(start, 0, static_cast<std::size_t>(ps->limit - start));
  if (zero == nullptr) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  const auto* end = static_cast<const uint8_t*>(zero);
  // Moved past the 0 byte before any early return, so the reader goes on behind the text even if
  // nothing is written.
  ps->p = const_cast<uint8_t*>(end) + 1;
  const uint8_t* c = start;
  tml_private* priv = tml_priv(ps);
  const bool pre = style.pre != 0;
  if (!pre && (priv->flags & TML_FLAG_LINE_START) != 0) {
    while (c < end && text_is_whitespace(*c)) ++c;
  }
  priv->flags &= ~TML_FLAG_LINE_START;
  if (c == end) return 0;

  std::string text;
  text.reserve(static_cast<std::size_t>(end - c) + 8);
  if (pre) {
    for (; c < end; ++c) {
      if (*c == '\t') {
        text.append(4, ' ');
      } else {
        text.push_back(text_char(*c));
      }
    }
  } else {
    bool collapsible = false;  // the last character written is a collapsed space
    for (; c < end; ++c) {
      if (text_is_whitespace(*c)) {
        if (!collapsible) text.push_back(' ');
        collapsible = true;
      } else {
        // A no-break space is not white space to the test above, so it becomes a space that never
        // collapses: followed by a plain space, it yields two.
        text.push_back(text_char(*c));
        collapsible = false;
      }
    }
    // A text of white space alone can become empty here, and then no record is written.
    if (collapsible && ps->p < ps->limit && *ps->p == BXML_END) text.pop_back();
  }
  if (text.empty()) return 0;
  if (const int rc = write_text(ps, css_copy_format(style.style), text.c_str(), content_keep_colours(ps)); rc != 0) {
    return BXML_FAIL(rc);
  }
  return 0;
}
