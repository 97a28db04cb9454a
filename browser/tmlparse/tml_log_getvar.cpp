// A layout's getvar while log records are shown: the value comes from the
// record, formatted as the variable of that name would be.
#include <string>
#include <string_view>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_css_copy.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_content.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "browser/tmlparse/tml_log_render.h"
#include "browser/tmlparse/tml_screen.h"
#include "varlib/logic/compiled_logic.h"

namespace {

// A posted variable's name or value: one of several, by the repetition count.
bool log_repeated(std::string_view name) { return name == POSTS_PRINT_VAR_NAME || name == POSTS_PRINT_VAR_VAL; }

}  // namespace

int tml_log_getvar(tml_parser_state* ps, const css_style& style) {
  tml_private* priv = tml_priv(ps);
  const char* name = nullptr;
  tml_valref format;
  bool has_format = false;
  if (const int rc = tml_read_getvar(ps, &name, &format, &has_format); rc != 0) return BXML_FAIL(rc);
  const bool repeated = log_repeated(name);
  const char* value = priv->log_parser->vars.find(name, repeated ? priv->iter_num : 1);
  if (value == nullptr) {
    ps->elem_last = element_layout;
    return BXML_FAIL(BXML_ERR_VAR_NOT_FOUND);
  }
  if (repeated) priv->iter_flag = 1;

  getvar gv;
  gv.name = name;
  if (format.type != tml_valref_unspecified &&
      VarlibValrefSet(&gv.format, format.type, format.data, format.length) < 0) {
    return BXML_FAIL(BXML_ERR_RUNTIME);
  }
  const int size = VarlibGetvarSize(&gv, ps->scope, value);
  if (size < 0) return BXML_FAIL(BXML_ERR_VARLIB);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (VarlibGetvar(&gv, ps->scope, text, value) < 0) return BXML_FAIL(BXML_ERR_VARLIB);
  if (const int rc = write_text(ps, css_copy_format(style.style), text.c_str(), content_keep_colours(ps)); rc != 0) {
    return BXML_FAIL(rc);
  }
  priv->flags &= ~TML_FLAG_LINE_START;
  return 0;
}
