// Showing log records and stored posts through a log's layout: each record
// (or post) is read into a name/value list and the layout is compiled as
// blocks with its getvars showing the list's values, into body records
// that the renderer's log views draw.
#pragma once

#include <cstdint>
#include <vector>

#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/css_style.h"
#include "browser/tmlparse/tml_compile.h"
#include "browser/tmlparse/tml_post_read.h"

struct tml_scope;

enum log_type { GENERAL_LOG = 0, POSTS_LOG = 1 };

// A log display: the layout, the current record's list, and a parser state
// bound to its document state. Created by tml_log_parse_init, never moved.
struct tml_log_ctx {
  // A copy of the layout element's BTML: the variable it came from may be
  // written again while the display is open.
  std::vector<uint8_t> layout_btml;
  tml_logvars vars;
  tml_parser_state parser_state{};
  tml_private parser_private;
};

// A display of the layout (`size` bytes of BTML from its tag to its END)
// with the style sheet `css` (may be empty) for a screen (`display_scr`
// not 0) or a receipt, over `scope`; null on any failure.
tml_log_ctx* tml_log_parse_init(tml_scope* scope, int display_scr, const char* css, const uint8_t* layout, int size,
                                int num_of_vars);
// Releases a display (null is ignored).
void tml_log_parse_finalize(tml_log_ctx* display);

// Renders the records of `*size` bytes at `btml` (a posts log: one post,
// with its address, service and description) into the `outsize` bytes at
// `outbuf`: the bytes written, with *size set to the bytes of records
// consumed; a negative code on failure. With no data it writes one text
// record holding a space, and *size is 0. When the output fills after some
// records, those are returned; -32306 when not even the first fits.
int tml_parse_log(tml_log_ctx* display, uint8_t* btml, int* size, uint8_t* outbuf, int outsize, log_type type,
                  const char* uri, const char* service_id, const char* desc);

// A `getvar` (tag at `p`) of a layout being rendered: the value of the
// named entry of the record's list as a text record in `style`.
int tml_log_getvar(tml_parser_state* ps, const css_style& style);

// Compiles the element at `p` with `compile`, a unit of repetition in a
// posts log: while the element shows a posted variable and the repetition
// count is above 1, it is compiled again with the count lowered, so that
// the posted variables appear from the last to the first. The count is back
// to its value afterwards. Outside a log display it compiles once.
template <typename Compile>
int tml_log_repeat(tml_parser_state* ps, Compile compile) {
  tml_private* priv = ps->attrs;
  if (priv == nullptr || priv->log_parser == nullptr) return compile();
  uint8_t* const start = ps->p;
  const uint8_t page = parse_get_codepage();
  const uint8_t outer_flag = priv->iter_flag;
  const uint32_t count = priv->iter_num;
  uint8_t* const outer_marker = ps->iter_marker;
  ps->iter_marker = start;
  int rc = 0;
  for (;;) {
    priv->iter_flag = 0;
    rc = compile();
    if (rc != 0 || priv->iter_flag == 0 || priv->iter_num <= 1) break;
    --priv->iter_num;
    ps->p = start;
    parse_set_codepage(page);
  }
  priv->iter_num = count;
  priv->iter_flag = outer_flag;
  ps->iter_marker = outer_marker;
  return rc;
}
