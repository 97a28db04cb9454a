// Inputs of forms (input and textarea) and bad-data blocks.
#include <cstring>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/css_palette.h"
#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_css_copy.h"
#include "browser/tmlparse/scr_out.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_content.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "varlib/formatter.h"
#include "varlib/varlib.h"

namespace {

constexpr uint8_t kInputList = 10;
constexpr uint8_t kInputPin = 11;
constexpr uint8_t kPinToken = 0xBB;
constexpr int kInputLength = BXML_LEN_PLAIN | BXML_LEN_PX | BXML_LEN_PERCENT;
constexpr uint16_t kSignatureMin = 5;
constexpr Color kButtonTrueColour = 204;
constexpr uint32_t kButtonGrey = 0xCCCCCC;

int input_type_of(uint8_t token) {
  switch (token) {
    case attrvalue_checkbox:
      return INP_CHECKBOX;
    case attrvalue_date:
      return INP_DATE;
    case attrvalue_password:
      return INP_PASSWORD;
    case attrvalue_radio:
      return INP_RADIO;
    case attrvalue_reset:
      return INP_RESET;
    case attrvalue_submit:
      return INP_SUBMIT;
    case attrvalue_text:
      return INP_TEXT;
    case attrvalue_number:
      return INP_NUMBER;
    case attrvalue_signature:
      return INP_SIGNATURE;
    case attrvalue_list:
      return kInputList;
    case kPinToken:
      return kInputPin;
    default:
      return -1;
  }
}

// The variable type an input of `type` edits natively.
tml_variable_type input_native_type(int type) {
  if (type == INP_NUMBER) return TML_VAR_INT;
  if (type == INP_DATE) return TML_VAR_DATE;
  return TML_VAR_STRING;
}

struct input_attrs {
  int type = INP_TEXT;
  bool type_given = false;
  const char* name = nullptr;
  tml_valref values[SCR_INPUT_VALUES];
  const char* format = nullptr;
  bool checked = false;
  uint32_t cols = 0, rows = 0, size = 0;
  bool has_cols = false, has_rows = false, has_size = false;
  bool readonly = false;
  bool multiple = false;
  uint16_t width = CSS_NOT_SET, height = CSS_NOT_SET;
  bool has_width = false, has_height = false;
  const char* alt = nullptr;
  const char* cls = nullptr;
  const char* id = nullptr;
};

int input_small_number(tml_parser_state* ps, uint32_t* out, bool* given) {
  if (*given) return BXML_FAIL(BXML_ERR_ATTR_REDEFINED);
  if (const int rc = parse_int(ps, out); rc != 0) return BXML_FAIL(rc == BXML_ERR_GET_INT ? BXML_ERR_ATTR_VALUE : rc);
  if (*out < 1 || *out > 255) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
  *given = true;
  return 0;
}

int input_read_attrs(tml_parser_state* ps, bool textarea, input_attrs* in) {
  in->type = textarea ? INP_TEXTAREA : INP_TEXT;
  for (;;) {
    uint8_t attr = 0;
    const int next = tml_next_attr(ps, &attr);
    if (next < 0) return BXML_FAIL(next);
    if (next == BXML_ELEM_END) return 0;
    int rc = 0;
    switch (attr) {
      case attr_type: {
        if (textarea || in->type_given) return BXML_FAIL(BXML_ERR_ATTR_REDEFINED);
        uint8_t token = 0;
        rc = tml_attr_token(ps, &token);
        if (rc == 0 && (in->type = input_type_of(token)) < 0) rc = BXML_ERR_ATTR_VALUE;
        in->type_given = true;
        break;
      }
      case attr_name:
        rc = tml_attr_text(ps, &in->name, 0);
        break;
      case attr_value:
      case attr_equal:
      case attr_not_equal:
      case attr_min:
      case attr_max: {
        const std::size_t i = attr == attr_value ? 0 : attr == attr_equal ? 1 : attr == attr_not_equal ? 2
                              : attr == attr_min ? 3 : 4;
        if (in->values[i].type != tml_valref_unspecified) return BXML_FAIL(BXML_ERR_ATTR_REDEFINED);
        rc = parse_valref(ps, &in->values[i]);
        break;
      }
      case attr_format:
        rc = tml_attr_text(ps, &in->format, 0);
        break;
      case attr_checked: {
        uint8_t token = 0;
        rc = tml_attr_token(ps, &token);
        if (rc == 0 && token != attrvalue_checked) rc = BXML_ERR_ATTR_VALUE;
        in->checked = true;
        break;
      }
      case attr_cols:
        rc = input_small_number(ps, &in->cols, &in->has_cols);
        break;
      case attr_rows:
        rc = input_small_number(ps, &in->rows, &in->has_rows);
        break;
      case attr_size:
        rc = input_small_number(ps, &in->size, &in->has_size);
        break;
      case attr_readonly: {
        uint8_t token = 0;
        rc = tml_attr_token(ps, &token);
        if (rc == 0 && token != attrvalue_readonly) rc = BXML_ERR_ATTR_VALUE;
        in->readonly = true;
        break;
      }
      case attr_multiple: {
        uint8_t token = 0;
        rc = tml_attr_token(ps, &token);
        if (rc == 0 && token != attrvalue_yes && token != attrvalue_no) rc = BXML_ERR_ATTR_VALUE;
        in->multiple = token == attrvalue_yes;
        break;
      }
      case attr_width:
        rc = parse_length(ps, &in->width, kInputLength);
        in->has_width = true;
        break;
      case attr_height:
        rc = parse_length(ps, &in->height, kInputLength);
        in->has_height = true;
        break;
      case attr_alt:
        rc = tml_attr_text(ps, &in->alt, 0);
        break;
      case attr_class:
        rc = tml_attr_text(ps, &in->cls, 32);
        break;
      case attr_id:
        rc = tml_attr_text(ps, &in->id, 32);
        break;
      default:
        rc = BXML_ERR_ATTR;
        break;
    }
    if (rc != 0) return BXML_FAIL(rc);
  }
}

// Which attributes each type admits (-32309 otherwise).
int input_check_attrs(const input_attrs& in) {
  const int t = in.type;
  const bool list = t == kInputList;
  for (std::size_t i = 1; i < SCR_INPUT_VALUES; ++i) {
    if (list && in.values[i].type != tml_valref_unspecified) return BXML_ERR_ATTR;
  }
  if (in.checked && t != INP_CHECKBOX && t != INP_RADIO) return BXML_ERR_ATTR;
  if (in.has_cols && t != INP_TEXTAREA && t != INP_SIGNATURE) return BXML_ERR_ATTR;
  if (in.has_rows && t != INP_TEXTAREA && t != INP_SIGNATURE && !list) return BXML_ERR_ATTR;
  if (in.has_size && (t == INP_TEXTAREA || list)) return BXML_ERR_ATTR;
  if (in.readonly && list) return BXML_ERR_ATTR;
  if ((in.has_width || in.has_height) && t == INP_TEXTAREA) return BXML_ERR_ATTR;
  return 0;
}

// A submit or reset button on a high-quality screen starts grey. The reset
// that css_apply gives a style carrying an element's values is done first,
// so that it does not take the grey away again.
void input_button_background(css_style* style) {
  if ((terminal_info.capabilities & HW_COLOR_SCR) == 0) return;
  const Color grey = (terminal_info.capabilities & HW_TRUE_COLOR_SCR) != 0 ? kButtonTrueColour
                                                                           : css_rgb2palette(kButtonGrey);
  if (style->is_inherited != 0) {
    css_style_default_inherited(style);
    style->is_inherited = 0;
  }
  style->style.bgcolor = grey;
  style->style_infocus.bgcolor = grey;
}

}  // namespace

int content_input(tml_parser_state* ps, const css_style& parent, int code) {
  const bool textarea = code == element_textarea;
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  input_attrs in;
  if (const int rc = input_read_attrs(ps, textarea, &in); rc != 0) return BXML_FAIL(rc);
  if (const int rc = input_check_attrs(in); rc != 0) return BXML_FAIL(rc);
  if (in.name == nullptr) return tml_missing(ps, attr_name);
  int var_type = 0;
  if (const int rc = tml_var_type(ps, in.name, &var_type); rc != 0) return BXML_FAIL(rc);
  const auto vtype = static_cast<tml_variable_type>(var_type);

  css_style style = parent;
  if (in.type == INP_SUBMIT || in.type == INP_RESET) input_button_background(&style);
  css_apply(get_element_name(static_cast<uint16_t>(code)), in.cls, in.id, &tml_priv(ps)->css_head, &style);
  if (in.has_width) style.style.width = in.width;
  if (in.has_height) style.style.height = in.height;
  if (in.type == INP_SIGNATURE) {
    if (style.style.width < kSignatureMin || style.style.width == CSS_NOT_SET) style.style.width = kSignatureMin;
    if (style.style.height < kSignatureMin || style.style.height == CSS_NOT_SET) style.style.height = kSignatureMin;
  }
  const scr_styled_pair look = css_copy_look(style);
  const bool keep = content_keep_colours(ps);
  tml_private* priv = tml_priv(ps);
  priv->flags &= ~TML_FLAG_LINE_START;

  // The formatter: the page's own only where the variable has the input's type.
  const char* formatter = nullptr;
  if (in.format != nullptr && VarlibFormatterValidate(in.format, input_native_type(in.type)) != 0) {
    return BXML_FAIL(BXML_ERR_FORMAT);
  }
  if (in.format != nullptr && vtype == input_native_type(in.type)) {
    formatter = in.format;
  } else {
    auto f = VarlibGetFormatter(ps->scope, in.name);
    if (!f) return BXML_FAIL(BXML_ERR_VARLIB);
    formatter = *f;
  }
  if (formatter == nullptr) formatter = "";

  const tml_valref& value = in.values[0];
  if (in.type == kInputPin) {
    if (const int rc = scr_write_pininput(ps, look, keep); rc != 0) return BXML_FAIL(rc);
  } else if (in.type == INP_SUBMIT || in.type == INP_RESET) {
    const char* caption = value.type == tml_valref_string ? value.text() : (in.type == INP_SUBMIT ? "Ok" : "Reset");
    if (const int rc = scr_write_button(ps, static_cast<uint8_t>(in.type), look, caption, keep); rc != 0) {
      return BXML_FAIL(rc);
    }
  } else if (in.type == kInputList) {
    if (vtype != TML_VAR_STRING) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
    if (value.type == tml_valref_var) {
      int value_type = 0;
      if (const int rc = tml_var_type(ps, value.text(), &value_type); rc != 0) return BXML_FAIL(rc);
      if (value_type != TML_VAR_STRING) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
    }
    if (const int rc = scr_write_list(ps, static_cast<uint8_t>(in.rows), in.multiple ? 1 : 0, look, in.name,
                                      formatter, value.type != tml_valref_unspecified ? &value : nullptr, keep);
        rc != 0) {
      return BXML_FAIL(rc);
    }
  } else {
    if (in.type == INP_TEXTAREA && !in.has_rows) return tml_missing(ps, attr_rows);
    if (in.type == INP_TEXTAREA && !in.has_cols) return tml_missing(ps, attr_cols);
    if (in.type == INP_PASSWORD &&
        ((vtype != TML_VAR_STRING && vtype != TML_VAR_OPAQUE) || value.type != tml_valref_unspecified)) {
      return BXML_FAIL(BXML_ERR_ATTR);
    }
    scr_input_src src;
    src.type = static_cast<uint8_t>(in.type);
    src.readonly = in.readonly ? 1 : 0;
    src.look = look;
    if (in.type == INP_CHECKBOX || in.type == INP_RADIO) {
      src.rows = in.checked ? 1 : 0;
      src.cols = 0;
    } else {
      src.rows = static_cast<uint8_t>(in.has_rows ? in.rows : in.size);
      src.cols = static_cast<uint8_t>(in.cols);
    }
    src.name = in.name;
    src.formatter = formatter;
    const auto vref = static_cast<valref_type>(vtype);
    for (std::size_t i = 0; i < SCR_INPUT_VALUES; ++i) {
      const bool formatted = i < 3 || vtype == TML_VAR_DATE;
      src.values[i] = {in.values[i].type != tml_valref_unspecified ? &in.values[i] : nullptr, vref,
                       formatted ? formatter : nullptr};
    }
    src.alt = in.alt != nullptr ? in.alt : "";
    std::size_t end_at = 0;
    if (const int rc = scr_write_input(ps, src, &end_at, keep); rc != 0) return BXML_FAIL(rc);
    if (tml_has_content(tag)) {
      const int code2 = get_elem(ps);
      if (code2 < 0) return BXML_FAIL(code2);
      if (code2 != BXML_ELEM_END) {
        if (code2 != element_baddata) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
        if (const int rc = content_baddata(ps, style); rc != 0) return BXML_FAIL(rc);
      }
      if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
    }
    scr_patch_here(ps, end_at);
    return 0;
  }
  // Other inputs have no content of their own.
  if (tml_has_content(tag)) {
    if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  }
  return 0;
}

int content_baddata(tml_parser_state* ps, const css_style& parent) {
  const uint8_t tag = tml_take_tag(ps);
  const char* cls = nullptr;
  const char* id = nullptr;
  uint32_t max = 0;
  tml_valref next;
  tml_valref timeout = tml_valref_text(tml_valref_string, "2");
  if (tml_has_attrs(tag)) {
    for (;;) {
      uint8_t attr = 0;
      const int more = tml_next_attr(ps, &attr);
      if (more < 0) return BXML_FAIL(more);
      if (more == BXML_ELEM_END) break;
      int rc = 0;
      if (attr == attr_class) {
        rc = tml_attr_text(ps, &cls, 32);
      } else if (attr == attr_id) {
        rc = tml_attr_text(ps, &id, 32);
      } else if (attr == attr_max) {
        rc = parse_int(ps, &max);
        if (rc == 0 && max > 255) rc = BXML_ERR_ATTR_VALUE;
      } else if (attr == attr_next) {
        rc = parse_valref(ps, &next);
      } else if (attr == attr_timeout) {
        rc = parse_valref(ps, &timeout);
      } else {
        rc = BXML_ERR_ATTR;
      }
      if (rc != 0) return BXML_FAIL(rc);
    }
  }
  std::size_t end_at = 0;
  if (const int rc = scr_write_baddata(ps, static_cast<uint8_t>(max), &next, &timeout, &end_at); rc != 0) {
    return BXML_FAIL(rc);
  }
  if (tml_has_content(tag)) {
    tml_private* priv = tml_priv(ps);
    const uint32_t flags = priv->flags;
    priv->flags &= ~(TML_FLAG_DISPLAY | TML_FLAG_FORM);
    const css_style style = content_style(ps, parent, "baddata", cls, id);
    const int rc = content_block_seq(ps, style);
    priv->flags = flags;
    if (rc != 0) return BXML_FAIL(rc);
  }
  scr_patch_here(ps, end_at);
  return 0;
}
