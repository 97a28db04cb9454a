// The log display: its context, and rendering records through the layout.
#include "browser/tmlparse/tml_log_render.h"

#include <memory>
#include <new>

#include "browser/tmlparse/bxml_attr_table.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/css_sheet.h"
#include "browser/tmlparse/page_cache.h"
#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_css_copy.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_blocks.h"
#include "browser/tmlparse/tml_content.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"

namespace {

// The compile-state bits a display starts each record from.
constexpr uint32_t kRecordFlags = TML_FLAG_COLOURS | TML_FLAG_PRINT;

// Both lists hang off heads stored inside ctx, so they are freed while ctx still exists.
void log_display_release(tml_log_ctx* ctx) {
  css_free_list(&ctx->parser_private.css_head);
  page_cache_free_link_list(&ctx->parser_private.link_head);
  delete ctx;
}

// The layout's content compiled as blocks after what the output holds.
int log_render_layout(tml_log_ctx* ctx) {
  // The parser is rewound to the start of the layout copy for each record, while ps->buf stays
  // where the previous record ended, so the new blocks are appended to the output.
  tml_parser_state* ps = &ctx->parser_state;
  tml_private* priv = &ctx->parser_private;
  ps->content = ctx->layout_btml.data();
  ps->p = ps->content;
  ps->limit = ps->content + ctx->layout_btml.size();
  ps->iter_marker = ps->content;
  ps->elem_off = 0;
  ps->elem_last = 65535;
  ps->attr_last = 65535;
  set_dictionary(&tml_dictionary);
  parse_set_codepage(0);
  // Drops the state bits left by the previous record's compile but keeps the colour and print
  // choice made once in tml_log_parse_init.
  priv->flags &= kRecordFlags;
  priv->iter_flag = 0;

  const int code = get_elem(ps);
  if (code < 0) return BXML_FAIL(code);
  if (code != element_layout) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
  const uint8_t tag = tml_take_tag(ps);
  const char* cls = nullptr;
  const char* id = nullptr;
  // The layout's name chose it; here it is only read.
  bxml_attr rows[] = {
      bxml_attr::text(attr_name),
      bxml_attr::text(attr_class, &cls, 32),
      bxml_attr::text(attr_id, &id, 32),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // A layout without content is accepted and adds nothing to the output.
  if (!tml_has_content(tag)) return 0;
  if (const int rc = parse_blocks(ps, "layout", cls, id); rc != 0) return BXML_FAIL(rc);
  return 0;
}

int log_written(const tml_parser_state* ps) { return static_cast<int>(ps->buf - ps->buf_start); }

// *size comes in as the length of the data and goes out as the bytes consumed, so its input value
// is copied to left before it is zeroed. Each record is first read into ctx->vars and then
// rendered through the layout, whose getvars look the values up there.
int log_parse_records(tml_log_ctx* ctx, uint8_t* btml, int* size, log_type type, const char* uri, const char* service_id,
              const char* desc) {
  tml_parser_state* ps = &ctx->parser_state;
  if (btml == nullptr || *size <= 0) {
    *size = 0;
    css_style style{};
    css_style_default(&style);
    const bool keep = (ctx->parser_private.flags & TML_FLAG_COLOURS) != 0;
    if (const int rc = write_text(ps, css_copy_format(style.style), " ", keep); rc != 0) return BXML_FAIL(rc);
    return log_written(ps);
  }
  uint8_t* at = btml;
  int left = *size;
  *size = 0;
  while (left > 0) {
    const int len = type == POSTS_LOG ? tml_parse_tmlpost(at, left, uri, &ctx->vars, service_id, desc)
                                      : parse_single_log_record(at, left, &ctx->vars);
    // A record cut off at the end of the data is no failure once something has been written: the
    // output so far is returned and *size stops short of the fragment. With no output yet the call
    // fails with BXML_ERR_LOG_TEMPLATE_LENGTH.
    if (len == 0 || len == BXML_ERR_UNEXPECTED_END) {
      return log_written(ps) > 0 ? log_written(ps) : BXML_FAIL(BXML_ERR_LOG_TEMPLATE_LENGTH);
    }
    if (len < 0) return BXML_FAIL(len);
    // tml_log_repeat counts down from this number, so it has to be set before the layout is
    // rendered.
    if (type == POSTS_LOG) ctx->parser_private.iter_num = static_cast<uint32_t>(ctx->vars.post_vars_num);
    // Both positions are noted so that a record overflowing the output can be undone whole. With
    // records of 40 and 50 bytes where the second does not fit, *size goes from 90 back to 40 and
    // ps->buf returns to the end of the first record's blocks.
    const int consumed = *size;
    uint8_t* const out = ps->buf;
    *size += len;
    if (const int rc = log_render_layout(ctx); rc != 0) {
      if (rc != BXML_ERR_SCREEN_TOO_BIG) return BXML_FAIL(rc);
      *size = consumed;
      ps->buf = out;
      return log_written(ps) > 0 ? log_written(ps) : BXML_FAIL(rc);
    }
    // Posts come one at a time; the length read leaves the 4 header bytes
    // over, which end the data.
    if (type == POSTS_LOG) break;
    at += len;
    left -= len;
  }
  return log_written(ps);
}

}  // namespace

tml_log_ctx* tml_log_parse_init(tml_scope* scope, int display_scr, const char* css, const uint8_t* layout, int size,
                                int num_of_vars) {
  if (layout == nullptr || size <= 0) return nullptr;
  tml_log_ctx* ctx = nullptr;
  try {
    ctx = new tml_log_ctx;
    ctx->layout_btml.assign(layout, layout + size);
    // num_of_vars only sizes the list in advance; zero or a negative number reserves nothing, and
    // the list still grows as entries are added.
    ctx->vars.vars.reserve(num_of_vars > 0 ? static_cast<std::size_t>(num_of_vars) : 0);
  } catch (const std::bad_alloc&) {
    // When the new itself failed ctx is still null, and deleting null does nothing.
    delete ctx;
    return nullptr;
  }
  tml_parser_state* ps = &ctx->parser_state;
  tml_private* priv = &ctx->parser_private;
  parser_tml_init(ps, priv, nullptr, 0, "/", nullptr);
  ps->scope = scope;
  // A non-null log_parser is how tml_log_repeat knows that it runs inside a log display.
  priv->log_parser = ctx;
  int rc = 0;
  if (css != nullptr && css[0] != '\0') {
    try {
      rc = tml_add_link(ps, css, HTTP_LINK_STYLESHEET);
      if (rc == 0) rc = css_load(&priv->link_head, &priv->css_head);
    } catch (const std::bad_alloc&) {
      rc = BXML_ERR_RUNTIME;
    }
  }
  if (rc != 0) {
    log_display_release(ctx);
    return nullptr;
  }
  // A receipt gets the print bit and a screen deeper than 1 bit the colour bit; a 1-bit screen
  // gets neither.
  if (display_scr == 0) {
    priv->flags |= TML_FLAG_PRINT;
  } else if (HmiGraphicGetColorDepth() > 1) {
    priv->flags |= TML_FLAG_COLOURS;
  }
  return ctx;
}

void tml_log_parse_finalize(tml_log_ctx* display) {
  if (display != nullptr) log_display_release(display);
}

int tml_parse_log(tml_log_ctx* display, uint8_t* btml, int* size, uint8_t* outbuf, int outsize, log_type type,
                  const char* uri, const char* service_id, const char* desc) {
  if (display == nullptr || size == nullptr) return BXML_FAIL(BXML_ERR_RUNTIME);
  if (outbuf == nullptr || outsize <= 0) {
    *size = 0;
    return BXML_FAIL(BXML_ERR_SCREEN_TOO_BIG);
  }
  tml_parser_state* ps = &display->parser_state;
  // The output range belongs to this call alone, and log_written measures from buf_start, so all
  // three pointers are set again each time.
  ps->buf_start = outbuf;
  ps->buf = outbuf;
  ps->buf_limit = outbuf + outsize;
  int rc = 0;
  try {
    rc = log_parse_records(display, btml, size, type, uri, service_id, desc);
  } catch (const std::bad_alloc&) {
    rc = BXML_ERR_RUNTIME;
  }
  // The list points into the caller's data, which is gone after this call.
  display->vars.vars.clear();
  return rc;
}
