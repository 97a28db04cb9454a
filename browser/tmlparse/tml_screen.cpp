// One `screen` element into one compiled image, stored in the cache element.
#include <cstring>

#include "browser/tmlparse/bxml_attr_table.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/css_style.h"
#include "browser/tmlparse/page_cache.h"
#include "browser/tmlparse/scr_build.h"
#include "browser/tmlparse/scr_out.h"
#include "browser/tmlparse/scr_props.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_decl.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "browser/tmlparse/tml_screen.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "utils/common/progress_bar.h"

namespace {

// Compiles one screen element in a single pass over the bytecode and stores the resulting image as
// a part of the cache element, under the screen's name. The entry point passes the compiler as a
// callback to the image builder; it reads the attributes first, then writes the logic sections,
// the properties, the next and error records, the background and the body, in that order. The
// parser's private state carries names, value references and flags between these steps, and the
// store step still reads the name from it. A failing step ends the compile with its code.
constexpr char kProgressMessage[] = "cvbr.msg.tml_processing";

// Resets the per-screen state before reading, so that values of a screen compiled earlier do not
// carry over. Menu and cancel start as unspecified, which lets compile_screen tell a missing one
// and use the default; the other references start as texts that can be written as they are.
int parse_screen_attrs(tml_parser_state* ps, uint8_t tag) {
  tml_private* priv = tml_priv(ps);
  priv->menu = tml_valref{};
  priv->cancel = tml_valref{};
  priv->next = tml_valref_text(tml_valref_string, "");
  priv->error = tml_valref_text(tml_valref_string, "");
  priv->beep = tml_valref_text(tml_valref_string, "0");
  priv->timeout = tml_valref_text(tml_valref_string, "0");
  priv->name[0] = '\0';
  priv->class_name = nullptr;
  priv->flags = 0;
  bool next = false;
  // The name is taken at once: a failure further on reports it.
  bxml_attr rows[] = {
      bxml_attr::text(attr_id, nullptr, TML_SCREEN_NAME_MAX)
          .check([priv](tml_parser_state*, const char* id) {
            std::strcpy(priv->name, id);
            return 0;
          })
          .required(),
      bxml_attr::valref(attr_cancel, &priv->cancel),
      bxml_attr::valref(attr_menu, &priv->menu),
      bxml_attr::valref(attr_next, &priv->next).given(&next),
      bxml_attr::valref(attr_timeout, &priv->timeout),
      bxml_attr::valref(attr_beep, &priv->beep),
      bxml_attr::text(attr_class, &priv->class_name),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // The flag records that the attribute was present; the value cannot show it, because a missing
  // next also holds an empty text.
  if (next) priv->flags |= TML_FLAG_NEXT;
  if (priv->class_name == nullptr) priv->class_name = priv->root_class;
  return 0;
}

// Elements of one logic section while they come; the first marks the section.
template <typename Fn>
int parse_section(tml_parser_state* ps, std::size_t field, bool (*ours)(int), Fn compile) {
  bool first = true;
  for (;;) {
    // The element is only peeked at until it is known to belong here, so a foreign one stays in
    // place for the next step. A section without elements is not marked at all.
    const int code = tml_peek_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (!ours(code)) return 0;
    if (first) scr_mark_section(ps, field);
    first = false;
    (void)get_elem(ps);
    if (const int rc = compile(ps, code); rc != 0) return BXML_FAIL(rc);
  }
}

// The next and error records of the screen properties.
int parse_next_and_error(tml_parser_state* ps) {
  tml_private* priv = tml_priv(ps);
  if (tml_peek_elem(ps) == element_next) {
    (void)get_elem(ps);
    if (const int rc = parse_next_screen(ps); rc != 0) return BXML_FAIL(rc);
    priv->flags |= TML_FLAG_NEXT;
  } else {
    std::size_t end_at = 0;
    if (const int rc = scr_write_nextsc(ps, &priv->next, &end_at); rc != 0) return BXML_FAIL(rc);
  }
  // The sources are tried in order: the screen's own error element, the inherited default_error,
  // then the error attribute.
  if (tml_peek_elem(ps) == element_error) {
    (void)get_elem(ps);
    priv->flags |= TML_FLAG_ERROR;
    if (const int rc = parse_next_screen(ps); rc != 0) return BXML_FAIL(rc);
  } else if (priv->default_error != nullptr) {
    priv->flags |= TML_FLAG_ERROR;
    // The default error element lies elsewhere in the bytecode, so the reader jumps there for one
    // element. Position and code page are both put back before rc is looked at, so the reader is
    // restored on failure too.
    uint8_t* const at = ps->p;
    const uint8_t page = parse_get_codepage();
    ps->p = priv->default_error;
    const int rc = get_elem(ps) < 0 ? BXML_ERR_UNEXPECTED_END : parse_next_screen(ps);
    ps->p = at;
    parse_set_codepage(page);
    if (rc != 0) return BXML_FAIL(rc);
  } else {
    std::size_t end_at = 0;
    if (const int rc = scr_write_nextsc(ps, &priv->error, &end_at); rc != 0) return BXML_FAIL(rc);
  }
  return 0;
}

int compile_screen(tml_parser_state* ps) {
  tml_private* priv = tml_priv(ps);
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  if (const int rc = parse_screen_attrs(ps, tag); rc != 0) return BXML_FAIL(rc);
  progress_bar_refresh(kProgressMessage);

  // The three logic sections have a fixed order. Each call stops at the first element that is not
  // its own, so a setvar placed after a logrec is not taken here and falls through to the steps
  // below.
  if (const int rc = parse_section(
          ps, SCR_HDR_SETVARS, [](int c) { return c == element_setvar || c == element_condition; },
          parse_setvar_conditions);
      rc != 0) {
    return BXML_FAIL(rc);
  }
  if (const int rc = parse_section(
          ps, SCR_HDR_STRTEMPLATES, [](int c) { return c == element_strtemplate; },
          [](tml_parser_state* s, int) { return parse_strtemplate(s); });
      rc != 0) {
    return BXML_FAIL(rc);
  }
  if (const int rc = parse_section(
          ps, SCR_HDR_LOGRECS, [](int c) { return c == element_logrec; },
          [](tml_parser_state* s, int) { return parse_logrec(s); });
      rc != 0) {
    return BXML_FAIL(rc);
  }

  scr_mark_section(ps, SCR_HDR_SCREEN_PROPS);
  scr_screen_props_src props;
  props.menu = priv->menu.type != tml_valref_unspecified ? &priv->menu : &priv->default_menu;
  props.cancel = priv->cancel.type != tml_valref_unspecified ? &priv->cancel : &priv->default_cancel;
  props.beep = &priv->beep;
  props.timeout = &priv->timeout;
  if (const int rc = scr_write_screen_props(ps, props); rc != 0) return BXML_FAIL(rc);
  progress_bar_refresh(kProgressMessage);
  if (const int rc = parse_next_and_error(ps); rc != 0) return BXML_FAIL(rc);

  css_style style{};
  css_style_default(&style);
  css_apply("screen", priv->class_name, priv->name, &priv->css_head, &style);
  const scr_background bg{style.backgrnd.uri, style.backgrnd.repeat, style.backgrnd.attachment};
  if (const int rc = write_background(ps, bg, true); rc != 0) return BXML_FAIL(rc);

  int type = EMPTY_SCREEN;
  const int code = get_elem(ps);
  if (code < 0) return BXML_FAIL(code);
  // An END at this point means a screen without a body: it stays EMPTY_SCREEN, and the position
  // remains on the END byte for the check below.
  if (code != BXML_ELEM_END) {
    if (HmiGraphicGetColorDepth() > 1) priv->flags |= TML_FLAG_COLOURS;
    type = parse_screen_kind(ps, code);
    if (type < 0) return BXML_FAIL(type);
  }
  if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  // The body must leave the position on the screen's own END; another byte there means that
  // content is left over.
  if (*ps->p != BXML_END) return BXML_FAIL(BXML_ERR_ELEMENT_NOT_CLOSED);
  ++ps->p;
  // Something has to follow a screen, at least the END of the element around it, so reaching the
  // limit here means a cut-off document.
  if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  priv->flags &= ~TML_FLAG_COLOURS;
  return type;
}

}  // namespace

int parse_screen(tml_parser_state* ps, const char* /*uri*/) {
  auto image = scr_build_image(ps, compile_screen);
  if (!image) return BXML_FAIL(image.error());
  const tml_private* priv = tml_priv(ps);
  // Reached only with a complete image, so a screen that fails to compile stores nothing.
  if (page_cache_store_part(priv->cache_data, priv->name, image->data(), static_cast<uint32_t>(image->size())) !=
      0) {
    return BXML_FAIL(BXML_ERR_SCREEN_UPDATE);
  }
  return 0;
}
