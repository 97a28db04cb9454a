// Inline content: sequences, spans, line breaks, anchors, images and
// variables shown as text; and the attribute and style steps every content
// element shares.

#include "browser/tmlparse/bxml_attr_table.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/log_decl.h"
#include "browser/tmlparse/page_cache.h"
#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_css_copy.h"
#include "browser/tmlparse/scr_out.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_content.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "browser/tmlparse/tml_log_render.h"
#include "browser/tmlparse/tml_screen.h"

namespace {

constexpr uint8_t kInlineEntity = 0x02;
constexpr int kInlineLength = BXML_LEN_PLAIN | BXML_LEN_PX | BXML_LEN_PERCENT;

// Writes a break as a newline in the surrounding style. The flag is set after the write, so what
// comes next is taken as the start of a line.
int inline_break(tml_parser_state* ps, const css_style& style) {
  if (const int rc = eat_elem(ps); rc != 0) return BXML_FAIL(rc);
  if (const int rc = write_text(ps, css_copy_format(style.style), "\n", content_keep_colours(ps)); rc != 0) {
    return BXML_FAIL(rc);
  }
  tml_priv(ps)->flags |= TML_FLAG_LINE_START;
  return 0;
}

// A span, or another element with content at inline level: its style over
// an inline sequence.
int inline_span(tml_parser_state* ps, const css_style& parent, int code) {
  const uint8_t tag = tml_take_tag(ps);
  const char* cls = nullptr;
  const char* id = nullptr;
  if (const int rc = content_class_id(ps, tag, &cls, &id); rc != 0) return BXML_FAIL(rc);
  if (!tml_has_content(tag)) return 0;
  const css_style style = content_style(ps, parent, get_element_name(static_cast<uint16_t>(code)), cls, id);
  return content_inline_seq(ps, style);
}

// An image's address: a string constant or a string variable (-32308 else).
int image_ref(tml_parser_state* ps, const tml_valref& ref) {
  if (ref.type == tml_valref_string) return 0;
  int type = 0;
  // The variable has to be found and have the string type; the tests are ordered so that the
  // lookup happens only for a variable reference.
  const bool string_var =
      ref.type == tml_valref_var && tml_var_type(ps, ref.text(), &type) == 0 && type == TML_VAR_STRING;
  return string_var ? 0 : BXML_ERR_ATTR_VALUE;
}

// An anchor's address: neither opaque nor empty (-32308).
int anchor_ref(tml_parser_state*, const tml_valref& ref) {
  // Opaque is tested first, so text() is not asked of an opaque reference.
  return ref.type == tml_valref_opaque || ref.text()[0] == '\0' ? BXML_ERR_ATTR_VALUE : 0;
}

}  // namespace

bool content_keep_colours(tml_parser_state* ps) { return (tml_priv(ps)->flags & TML_FLAG_COLOURS) != 0; }

// Starts from a copy of the parent's style and lays matching rules from css_head over it, so a
// child inherits what no rule sets and the parent's style stays unchanged for its siblings.
css_style content_style(tml_parser_state* ps, const css_style& parent, const char* el, const char* cls,
                        const char* id) {
  css_style style = parent;
  css_apply(el, cls, id, &tml_priv(ps)->css_head, &style);
  return style;
}

int content_class_id(tml_parser_state* ps, uint8_t tag, const char** cls, const char** id) {
  bxml_attr rows[] = {bxml_attr::text(attr_class, cls, 32).once(), bxml_attr::text(attr_id, id, 32).once()};
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  return 0;
}

// Reads items up to and including the END that closes the sequence. Nesting is by recursion: for a
// span, content_inline_item calls inline_span, which calls this method again, and each level
// consumes its own END.
int content_inline_seq(tml_parser_state* ps, const css_style& parent) {
  tml_private* priv = tml_priv(ps);
  priv->flags |= TML_FLAG_LINE_START;
  for (;;) {
    if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
    const uint8_t b = *ps->p;
    int rc = 0;
    if (b == BXML_END) {
      ++ps->p;
      break;
    }
    if (b == BXML_STR_I) {
      rc = content_text(ps, parent);
    } else if (b == kInlineEntity || b == BXML_OPAQUE) {
      rc = BXML_ERR_BAD_CONTENT;
    } else {
      const int code = get_elem(ps);
      rc = code < 0 ? code : content_inline_item(ps, parent, code);
    }
    if (rc != 0) return BXML_FAIL(rc);
  }
  priv->flags &= ~TML_FLAG_LINE_START;
  return 0;
}

// get_elem has returned `code` and left `p` on the element's tag, which the chosen method takes
// itself.
int content_inline_item(tml_parser_state* ps, const css_style& parent, int code) {
  switch (code) {
    case element_a:
      return tml_log_repeat(ps, [&] { return content_anchor(ps, parent); });
    case element_br:
      return inline_break(ps, parent);
    case element_getvar:
      return content_getvar(ps, parent);
    case element_img:
      return content_image(ps, parent);
    case element_input:
    case element_textarea:
      // Fields are accepted only while the form flag is set; elsewhere they count as out of place.
      if ((tml_priv(ps)->flags & TML_FLAG_FORM) == 0) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
      return content_input(ps, parent, code);
    case element_span:
    case element_div:
    case element_p:
    case element_h1:
    case element_h2:
    case element_h3:
    case element_pre:
      // The tag is looked at here without being taken, since inline_span takes it. An empty `div`
      // is refused, while an empty `span` passes and writes nothing.
      if ((*ps->p & BXML_TAG_CONTENT) == 0 && code != element_span) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
      return tml_log_repeat(ps, [&] { return inline_span(ps, parent, code); });
    default:
      return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  }
}

// An anchor is written in two steps: scr_write_anchor puts out its start and gives in end_at the
// place that needs the end position, the content follows, and scr_patch_here fills that place in
// once the end is known.
int content_anchor(tml_parser_state* ps, const css_style& parent) {
  tml_private* priv = tml_priv(ps);
  // The flag is set while a written anchor's content is read, so another anchor inside it is
  // refused, also within a nested span.
  if ((priv->flags & TML_FLAG_ANCHOR) != 0) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag) || !tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* cls = nullptr;
  const char* id = nullptr;
  tml_valref href;
  bxml_attr rows[] = {
      bxml_attr::text(attr_class, &cls, 32),
      bxml_attr::text(attr_id, &id, 32),
      bxml_attr::valref(attr_href, &href).once().check(anchor_ref).required(),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  css_style style = content_style(ps, parent, "a", cls, id);
  // When printing, only the content is put out, with no anchor around it.
  if ((priv->flags & TML_FLAG_PRINT) != 0) return content_inline_seq(ps, style);
  std::size_t end_at = 0;
  if (const int rc = scr_write_anchor(ps, css_copy_blockdata(style), &href, &end_at, content_keep_colours(ps));
      rc != 0) {
    return BXML_FAIL(rc);
  }
  // The anchor's block data has been written by now, so the dimensions are reset to keep them from
  // applying again to the content that inherits this style.
  css_default_dimensions(&style.style);
  priv->flags |= TML_FLAG_ANCHOR;
  const int rc = content_inline_seq(ps, style);
  // Cleared before rc is checked, so a failure does not leave the flag set.
  priv->flags &= ~TML_FLAG_ANCHOR;
  if (rc != 0) return BXML_FAIL(rc);
  scr_patch_here(ps, end_at);
  return 0;
}

int content_image(tml_parser_state* ps, const css_style& parent) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag) || tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* cls = nullptr;
  const char* id = nullptr;
  tml_valref src;
  tml_valref alt;
  uint16_t width = CSS_NOT_SET;
  uint16_t height = CSS_NOT_SET;
  bool has_width = false;
  bool has_height = false;
  bxml_attr rows[] = {
      bxml_attr::text(attr_class, &cls, 32),
      bxml_attr::text(attr_id, &id, 32),
      bxml_attr::valref(attr_src, &src).once().check(image_ref).required(),
      bxml_attr::valref(attr_alt, &alt).once().check(image_ref),
      bxml_attr::length(attr_width, &width, kInlineLength).given(&has_width),
      bxml_attr::length(attr_height, &height, kInlineLength).given(&has_height),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // Without an alt the source stands in for it; when that is a string, the loop offers the same
  // address twice and link_known drops the second.
  if (alt.type == tml_valref_unspecified) alt = src;
  for (const tml_valref* ref : {&src, &alt}) {
    // A variable gives no fixed address at this point, so only string constants are added to the
    // links.
    if (ref->type != tml_valref_string) continue;
    if (const int rc = tml_add_link(ps, ref->text(), 0); rc != 0) return BXML_FAIL(rc);
  }
  css_style style = content_style(ps, parent, "img", cls, id);
  // Attributes are applied after the style sheet, so a `width` on the element wins over one from a
  // rule.
  if (has_width) style.style.width = width;
  if (has_height) style.style.height = height;
  scr_block_data data = css_copy_blockdata(style);
  if (const int rc = scr_write_image(ps, data, style.style.text_align, style.style.vertical_align, &src, &alt,
                                     content_keep_colours(ps));
      rc != 0) {
    return BXML_FAIL(rc);
  }
  // The image now stands on the line, so what follows is no longer at its start.
  tml_priv(ps)->flags &= ~TML_FLAG_LINE_START;
  return 0;
}

int content_getvar(tml_parser_state* ps, const css_style& style) {
  tml_private* priv = tml_priv(ps);
  // Records being shown: the value comes from the record.
  if (priv->log_parser != nullptr) return tml_log_getvar(ps, style);
  const char* name = nullptr;
  tml_valref format;
  bool has_format = false;
  if (priv->ulog != nullptr) {
    // A log layout being checked: its getvars name the log's variables.
    if (const int rc = tml_read_getvar(ps, &name, &format, &has_format); rc != 0) return BXML_FAIL(rc);
    // Anything but 1 fails, so an error from the lookup is also reported as a variable not found.
    if (compiler_ulog_has_var(priv->ulog, name) != 1) return BXML_FAIL(BXML_ERR_VAR_NOT_FOUND);
  } else {
    // A screen's getvar names a variable of the scope.
    if (const int rc = tml_parse_getvar(ps, &name, &format, &has_format); rc != 0) return BXML_FAIL(rc);
  }
  // The variable goes out by name, with a format only if one was given, and not as a value read
  // here.
  if (const int rc = scr_write_variable(ps, css_copy_format(style.style), name, has_format ? &format : nullptr,
                                        content_keep_colours(ps));
      rc != 0) {
    return BXML_FAIL(rc);
  }
  priv->flags &= ~TML_FLAG_LINE_START;
  return 0;
}
