// Block sequences and block elements, the entries the screen and
// declaration compilers call.
#include "browser/tmlparse/tml_blocks.h"

#include <cstring>
#include <string>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/css_style.h"
#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_css_copy.h"
#include "browser/tmlparse/scr_out.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_content.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "browser/tmlparse/tml_log_render.h"

namespace {

constexpr uint8_t kEntity = 0x02;

// The elements that content_block_element compiles. Tables, forms and rules have their own cases
// in blocks_item, while `li`, `dt` and `dd` are known only to the list compilers, so outside a
// list they fail as unknown elements.
bool blocks_is_block(int code) {
  switch (code) {
    case element_div:
    case element_dl:
    case element_h1:
    case element_h2:
    case element_h3:
    case element_ol:
    case element_pre:
    case element_ul:
    case element_p:
    case element_display:
    case element_print:
    case element_prompt:
      return true;
    default:
      return false;
  }
}

// Items of a list: each `li` a block whose first record is its marker.
int blocks_list(tml_parser_state* ps, const css_style& parent, bool numbered) {
  const bool keep = content_keep_colours(ps);
  // The number counts items of this list only, as a nested list runs its own loop.
  for (int number = 1;; ++number) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == BXML_ELEM_END) {
      ++ps->p;
      return 0;
    }
    if (code != element_li) return BXML_FAIL(BXML_ERR_ELEMENT_NOT_CLOSED);
    const uint8_t tag = tml_take_tag(ps);
    const char* cls = nullptr;
    const char* id = nullptr;
    if (const int rc = content_class_id(ps, tag, &cls, &id); rc != 0) return BXML_FAIL(rc);
    css_style style = content_style(ps, parent, "li", cls, id);
    std::size_t head = 0;
    // The block's head comes before its content but is filled in after it, so its place is
    // reserved here and `head` remembers where. write_block_reserved must follow once the
    // background, marker and children are written.
    if (const int rc = scr_reserve_block(ps, &head); rc != 0) return BXML_FAIL(rc);
    const scr_background bg{style.backgrnd.uri, style.backgrnd.repeat, 0};
    if (const int rc = write_background(ps, bg, false); rc != 0) return BXML_FAIL(rc);
    // The third item of an `ol` gets "3. ", and each item of a `ul` gets "* ". The marker takes
    // the item's own style, so a sheet rule for `li` changes it too.
    const std::string marker = numbered ? std::to_string(number) + ". " : std::string("* ");
    if (const int rc = write_text(ps, css_copy_format(style.style), marker.c_str(), keep); rc != 0) {
      return BXML_FAIL(rc);
    }
    tml_priv(ps)->flags &= ~TML_FLAG_LINE_START;
    if (tml_has_content(tag)) {
      if (const int rc = content_block_seq(ps, style); rc != 0) return BXML_FAIL(rc);
    }
    write_block_reserved(ps, head, css_copy_blockdata(style), keep);
    tml_priv(ps)->flags |= TML_FLAG_LINE_START;
  }
}

// A definition list: `dt` blocks of inline content, `dd` blocks of blocks.
int blocks_definitions(tml_parser_state* ps, const css_style& parent) {
  const bool keep = content_keep_colours(ps);
  for (;;) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == BXML_ELEM_END) {
      ++ps->p;
      return 0;
    }
    if (code != element_dt && code != element_dd) return BXML_FAIL(BXML_ERR_ELEMENT_NOT_CLOSED);
    const uint8_t tag = tml_take_tag(ps);
    const char* cls = nullptr;
    const char* id = nullptr;
    if (const int rc = content_class_id(ps, tag, &cls, &id); rc != 0) return BXML_FAIL(rc);
    css_style style = content_style(ps, parent, code == element_dt ? "dt" : "dd", cls, id);
    std::size_t head = 0;
    if (const int rc = scr_reserve_block(ps, &head); rc != 0) return BXML_FAIL(rc);
    const scr_background bg{style.backgrnd.uri, style.backgrnd.repeat, 0};
    if (const int rc = write_background(ps, bg, false); rc != 0) return BXML_FAIL(rc);
    if (tml_has_content(tag)) {
      // Both calls step over the item's END, so the loop resumes on whatever follows the item.
      const int rc = code == element_dt ? content_inline_seq(ps, style) : content_block_seq(ps, style);
      if (rc != 0) return BXML_FAIL(rc);
    }
    write_block_reserved(ps, head, css_copy_blockdata(style), keep);
    tml_priv(ps)->flags |= TML_FLAG_LINE_START;
  }
}

// A rule is a single record sized by the computed style, with no reserved head and no children. A
// tag that announces content is therefore refused before anything is written.
int blocks_rule(tml_parser_state* ps, const css_style& parent) {
  const uint8_t tag = tml_take_tag(ps);
  if (tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* cls = nullptr;
  const char* id = nullptr;
  if (const int rc = content_class_id(ps, tag, &cls, &id); rc != 0) return BXML_FAIL(rc);
  const css_style style = content_style(ps, parent, "hr", cls, id);
  if (const int rc = scr_write_hr(ps, style.style.width, style.style.height); rc != 0) return BXML_FAIL(rc);
  tml_priv(ps)->flags |= TML_FLAG_LINE_START;
  return 0;
}

int blocks_form(tml_parser_state* ps, const css_style& parent) {
  tml_private* priv = tml_priv(ps);
  // A form needs a display around it and may not sit inside another form. TML_FLAG_FORM marks the
  // time its content is being compiled, which is how a nested one is noticed.
  if ((priv->flags & TML_FLAG_DISPLAY) == 0 || (priv->flags & TML_FLAG_FORM) != 0) {
    return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  }
  const uint8_t tag = tml_take_tag(ps);
  const char* cls = nullptr;
  const char* id = nullptr;
  if (const int rc = content_class_id(ps, tag, &cls, &id); rc != 0) return BXML_FAIL(rc);
  // An empty form writes nothing, though its attributes have been read and checked by now.
  if (!tml_has_content(tag)) return 0;
  const css_style style = content_style(ps, parent, "form", cls, id);
  priv->flags |= TML_FLAG_FORM;
  const int rc = content_block_seq(ps, style);
  // Cleared before `rc` is looked at, so the flag does not outlive the form on either path.
  priv->flags &= ~TML_FLAG_FORM;
  return rc != 0 ? BXML_FAIL(rc) : 0;
}

// One item of a block sequence.
int blocks_item(tml_parser_state* ps, const css_style& parent) {
  // Text is not an element, so the raw byte is looked at before get_elem is asked. Entities and
  // opaque data are refused here for the same reason: they would not start a tag.
  const uint8_t b = *ps->p;
  if (b == BXML_STR_I) return content_text(ps, parent);
  if (b == kEntity || b == BXML_OPAQUE) return BXML_FAIL(BXML_ERR_BAD_CONTENT);
  const int code = get_elem(ps);
  if (code < 0) return BXML_FAIL(code);
  tml_private* priv = tml_priv(ps);
  // TML_FLAG_TOP and TML_FLAG_PROMPT are permits that are used up. The first `display` or `print`
  // clears the top flag, so another one, nested or following, fails unless a caller sets the flag
  // again.
  if (code == element_display || code == element_print) {
    if ((priv->flags & TML_FLAG_TOP) == 0) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    priv->flags &= ~TML_FLAG_TOP;
  } else if (code == element_prompt) {
    if ((priv->flags & TML_FLAG_PROMPT) == 0) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    priv->flags &= ~TML_FLAG_PROMPT;
  }
  // A paragraph is handed to tml_log_repeat as a callable instead of being compiled directly. The
  // callable takes the tag itself, so each run needs `p` on the paragraph's tag.
  if (code == element_p) {
    return tml_log_repeat(ps, [&] { return content_block_element(ps, parent, code, "p"); });
  }
  // The element's dictionary name is also the name the style sheets are matched against.
  if (blocks_is_block(code)) return content_block_element(ps, parent, code, get_element_name(uint16_t(code)));
  switch (code) {
    case element_form:
      return blocks_form(ps, parent);
    case element_hr:
      return blocks_rule(ps, parent);
    case element_log:
      return content_logview(ps);
    case element_table:
      return content_table(ps, parent);
    case element_a:
    case element_br:
    case element_getvar:
    case element_img:
    case element_input:
    case element_textarea:
    case element_span: {
      // An inline item at block level.
      const int rc = content_inline_item(ps, parent, code);
      return rc != 0 ? BXML_FAIL(rc) : 0;
    }
    default:
      return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  }
}

// The starting style of a top-level sequence styled as `el`.
css_style blocks_base_style(tml_parser_state* ps, const char* el, const char* cls, const char* id) {
  tml_private* priv = tml_priv(ps);
  css_style style{};
  css_style_default(&style);
  // Screen content inherits the screen's style; a log layout starts afresh.
  if (std::strcmp(el, "layout") != 0) css_apply("screen", priv->class_name, priv->name, &priv->css_head, &style);
  // The screen's background image is dropped before the sheets are applied for `el`. Without this
  // the image would be carried into the background record of `el` as if it were its own; a rule
  // for `el` can still set one.
  css_reset_bckgrnd_image(&style);
  css_apply(el, cls, id, &priv->css_head, &style);
  return style;
}

}  // namespace

// Each item compiled by blocks_item must leave `p` just past itself, since this loop does not
// advance over items. The END is consumed here, which parse_blocks has to undo for its callers.
int content_block_seq(tml_parser_state* ps, const css_style& parent) {
  tml_private* priv = tml_priv(ps);
  priv->flags |= TML_FLAG_LINE_START;
  for (;;) {
    if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
    // Content that runs into the document's last byte must end exactly there.
    if (ps->p + 1 == ps->limit) {
      // A last byte other than END is reported as an unclosed element, and no item reader is
      // started on it with nothing left to read.
      if (*ps->p != BXML_END) return BXML_FAIL(BXML_ERR_ELEMENT_NOT_CLOSED);
      ++ps->p;
      return 0;
    }
    if (*ps->p == BXML_END) {
      ++ps->p;
      return 0;
    }
    if (const int rc = blocks_item(ps, parent); rc != 0) return BXML_FAIL(rc);
  }
}

int content_block_element(tml_parser_state* ps, const css_style& parent, int code, const char* el) {
  const uint8_t tag = tml_take_tag(ps);
  const char* cls = nullptr;
  const char* id = nullptr;
  if (const int rc = content_class_id(ps, tag, &cls, &id); rc != 0) return BXML_FAIL(rc);
  // Inheritance works by copy: the child starts from the parent's computed style, without its
  // background image, and the sheets then change the copy. The parent's style stays as it was for
  // the next sibling.
  css_style style = parent;
  css_reset_bckgrnd_image(&style);
  css_apply(el, cls, id, &tml_priv(ps)->css_head, &style);
  // Set after the sheets are applied, so no rule can undo it. Children copy this style, so
  // elements nested in a `pre` have it too.
  if (code == element_pre) style.pre = 1;
  std::size_t head = 0;
  if (const int rc = scr_reserve_block(ps, &head); rc != 0) return BXML_FAIL(rc);
  const scr_background bg{style.backgrnd.uri, style.backgrnd.repeat, 0};
  if (const int rc = write_background(ps, bg, false); rc != 0) return BXML_FAIL(rc);
  if (tml_has_content(tag)) {
    int rc = 0;
    // List elements accept only their own item tags; the other blocks take a general sequence.
    // Each of the three compilers steps over the element's END.
    if (code == element_ol || code == element_ul) {
      rc = blocks_list(ps, style, code == element_ol);
    } else if (code == element_dl) {
      rc = blocks_definitions(ps, style);
    } else {
      rc = content_block_seq(ps, style);
    }
    if (rc != 0) return BXML_FAIL(rc);
  }
  // The size of the content is settled only now, so the reserved head is filled in last. An
  // element without content still gets its head and background.
  write_block_reserved(ps, head, css_copy_blockdata(style), content_keep_colours(ps));
  tml_priv(ps)->flags |= TML_FLAG_LINE_START;
  return 0;
}

int parse_blocks(tml_parser_state* ps, const char* el, const char* cls, const char* id) {
  const css_style style = blocks_base_style(ps, el, cls, id);
  // The screen's top element and a form's prompt are blocks of their own;
  // other content (a log layout, PIN-entry or bad-data content) is a bare
  // sequence of blocks.
  const bool own_block =
      std::strcmp(el, "display") == 0 || std::strcmp(el, "print") == 0 || std::strcmp(el, "prompt") == 0;
  // Stays unused for a bare sequence, where neither a head nor a background is written and the
  // style serves only as the parent of the blocks inside.
  std::size_t head = 0;
  if (own_block) {
    if (const int rc = scr_reserve_block(ps, &head); rc != 0) return BXML_FAIL(rc);
    const scr_background bg{style.backgrnd.uri, style.backgrnd.repeat, 0};
    if (const int rc = write_background(ps, bg, false); rc != 0) return BXML_FAIL(rc);
  }
  // On success `p` is one past the END, which is a single byte, so stepping back by one puts it on
  // the END again.
  if (const int rc = content_block_seq(ps, style); rc != 0) return BXML_FAIL(rc);
  // The callers step over the element's END themselves.
  --ps->p;
  if (own_block) write_block_reserved(ps, head, css_copy_blockdata(style), content_keep_colours(ps));
  return 0;
}

// Bad data is compiled on its own here, with no parent element to inherit from, so the starting
// style is built from the defaults and the screen's rules.
int parse_baddata(tml_parser_state* ps) {
  css_style style{};
  css_style_default(&style);
  tml_private* priv = tml_priv(ps);
  css_apply("screen", priv->class_name, priv->name, &priv->css_head, &style);
  return content_baddata(ps, style);
}
