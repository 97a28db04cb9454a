// Inputs of forms (input and textarea) and bad-data blocks.
#include <cstring>

#include "browser/tmlparse/bxml_attr_table.h"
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

// Turns input, textarea and bad-data elements into screen records. content_input gathers the
// attributes into one input_attrs, checks them against the input's type, looks up the named
// variable, settles style and formatter, and then calls one of four writers: PIN input, button,
// list or general input. A wrong mix of attributes is thus refused before a writer runs. A general
// input may hold one bad-data block, which content_baddata writes before the input's end offset is
// patched.
constexpr uint8_t kInputList = 10;
// Like kInputList, this number stays inside content_input: both types go to writers of their own,
// so neither reaches the type byte handed to scr_write_input.
constexpr uint8_t kInputPin = 11;
constexpr uint8_t kPinToken = 0xBB;
constexpr int kInputLength = BXML_LEN_PLAIN | BXML_LEN_PX | BXML_LEN_PERCENT;
constexpr uint16_t kSignatureMin = 5;
constexpr Color kButtonTrueColour = 204;
constexpr uint32_t kButtonGrey = 0xCCCCCC;

constexpr bxml_token_choice kInputTypes[] = {
    {attrvalue_checkbox, INP_CHECKBOX}, {attrvalue_date, INP_DATE},     {attrvalue_password, INP_PASSWORD},
    {attrvalue_radio, INP_RADIO},       {attrvalue_reset, INP_RESET},   {attrvalue_submit, INP_SUBMIT},
    {attrvalue_text, INP_TEXT},         {attrvalue_number, INP_NUMBER}, {attrvalue_signature, INP_SIGNATURE},
    {attrvalue_list, kInputList},       {kPinToken, kInputPin}};
constexpr bxml_token_choice kChecked[] = {{attrvalue_checked, 1}};
constexpr bxml_token_choice kReadonly[] = {{attrvalue_readonly, 1}};
constexpr bxml_token_choice kMultiple[] = {{attrvalue_yes, 1}, {attrvalue_no, 0}};

// The variable type an input of `type` edits natively.
tml_variable_type input_native_type(int type) {
  // Types without a case here, such as checkbox, list and PIN, count as string inputs when a
  // format is checked.
  if (type == INP_NUMBER) return TML_VAR_INT;
  if (type == INP_DATE) return TML_VAR_DATE;
  return TML_VAR_STRING;
}

struct input_attrs {
  int type = INP_TEXT;
  bool type_given = false;
  const char* name = nullptr;
  // Indexed by attribute: 0 value, 1 equal, 2 not_equal, 3 min, 4 max. input_check_attrs and the
  // formatter choice in content_input rely on this order.
  tml_valref values[SCR_INPUT_VALUES];
  const char* format = nullptr;
  bool checked = false;
  uint32_t cols = 0, rows = 0, size = 0;
  // The has_ flags tell an absent attribute from a given one; a count that was not given stays 0.
  bool has_cols = false, has_rows = false, has_size = false;
  bool readonly = false;
  bool multiple = false;
  uint16_t width = CSS_NOT_SET, height = CSS_NOT_SET;
  bool has_width = false, has_height = false;
  const char* alt = nullptr;
  const char* cls = nullptr;
  const char* id = nullptr;
};

// A count of 1 to 255, given once; a value that is no number is a bad value.
bxml_attr input_small_number(uint8_t code, uint32_t* out, bool* given) {
  // The upper bound of 255 lets content_input narrow the count to a byte without losing bits.
  return bxml_attr::number(code, out, 1, 255).given(given).once().not_a_number_is_bad();
}

int input_read_attrs(tml_parser_state* ps, uint8_t tag, bool textarea, input_attrs* in) {
  in->type = textarea ? INP_TEXTAREA : INP_TEXT;
  // The type row below shares this flag with its once() rule, so for a text area the rule starts
  // with the type already counted as given.
  in->type_given = textarea;  // a text area has its type already
  bxml_attr rows[] = {
      bxml_attr::token(attr_type, &in->type, kInputTypes).given(&in->type_given).once(),
      bxml_attr::text(attr_name, &in->name),
      bxml_attr::valref(attr_value, &in->values[0]).once(),
      bxml_attr::valref(attr_equal, &in->values[1]).once(),
      bxml_attr::valref(attr_not_equal, &in->values[2]).once(),
      bxml_attr::valref(attr_min, &in->values[3]).once(),
      bxml_attr::valref(attr_max, &in->values[4]).once(),
      bxml_attr::text(attr_format, &in->format),
      bxml_attr::token(attr_checked, &in->checked, kChecked),
      input_small_number(attr_cols, &in->cols, &in->has_cols),
      input_small_number(attr_rows, &in->rows, &in->has_rows),
      input_small_number(attr_size, &in->size, &in->has_size),
      bxml_attr::token(attr_readonly, &in->readonly, kReadonly),
      bxml_attr::token(attr_multiple, &in->multiple, kMultiple),
      bxml_attr::length(attr_width, &in->width, kInputLength).given(&in->has_width),
      bxml_attr::length(attr_height, &in->height, kInputLength).given(&in->has_height),
      bxml_attr::text(attr_alt, &in->alt),
      bxml_attr::text(attr_class, &in->cls, 32),
      bxml_attr::text(attr_id, &in->id, 32),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  return 0;
}

// Which attributes each type admits (-32309 otherwise).
int input_check_attrs(const input_attrs& in) {
  const int t = in.type;
  const bool list = t == kInputList;
  // Starts at 1 because a list may carry a value, but none of equal, not_equal, min and max. A
  // list with max fills values[4] and is refused here.
  for (std::size_t i = 1; i < SCR_INPUT_VALUES; ++i) {
    if (list && in.values[i].type != tml_valref_unspecified) return BXML_ERR_ATTR;
  }
  if (in.checked && t != INP_CHECKBOX && t != INP_RADIO) return BXML_ERR_ATTR;
  if (in.has_cols && t != INP_TEXTAREA && t != INP_SIGNATURE) return BXML_ERR_ATTR;
  // A list takes rows but no cols, while text areas and signatures take both.
  if (in.has_rows && t != INP_TEXTAREA && t != INP_SIGNATURE && !list) return BXML_ERR_ATTR;
  // Size is an alternative to rows in the general record, so the two types that have a row count
  // of their own, text area and list, refuse it.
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
  // Doing the reset here and clearing the mark means css_apply finds nothing left to reset, and
  // the grey set below survives until a style rule replaces it.
  if (style->is_inherited != 0) {
    css_style_default_inherited(style);
    style->is_inherited = 0;
  }
  style->style.bgcolor = grey;
  style->style_infocus.bgcolor = grey;
}

}  // namespace

// Writes one input or textarea, whose element code has been read already. The element must have
// attributes, a name among them, and the name must belong to a variable whose type can be looked
// up, even for buttons and PIN inputs, whose writers are not given the name.
int content_input(tml_parser_state* ps, const css_style& parent, int code) {
  const bool textarea = code == element_textarea;
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  input_attrs in;
  if (const int rc = input_read_attrs(ps, tag, textarea, &in); rc != 0) return BXML_FAIL(rc);
  if (const int rc = input_check_attrs(in); rc != 0) return BXML_FAIL(rc);
  if (in.name == nullptr) return tml_missing(ps, attr_name);
  int var_type = 0;
  if (const int rc = tml_var_type(ps, in.name, &var_type); rc != 0) return BXML_FAIL(rc);
  const auto vtype = static_cast<tml_variable_type>(var_type);

  css_style style = parent;
  // Must come before css_apply, so that the page's own rules can still override the grey.
  if (in.type == INP_SUBMIT || in.type == INP_RESET) input_button_background(&style);
  css_apply(get_element_name(static_cast<uint16_t>(code)), in.cls, in.id, &tml_priv(ps)->css_head, &style);
  // Set after css_apply, so a width or height attribute wins over the style sheet.
  if (in.has_width) style.style.width = in.width;
  if (in.has_height) style.style.height = in.height;
  if (in.type == INP_SIGNATURE) {
    // A signature gets at least 5 in both directions: a width of 3 becomes 5, and so does an unset
    // one. The unset marker is tested by itself because it need not compare as less than 5.
    if (style.style.width < kSignatureMin || style.style.width == CSS_NOT_SET) style.style.width = kSignatureMin;
    if (style.style.height < kSignatureMin || style.style.height == CSS_NOT_SET) style.style.height = kSignatureMin;
  }
  const scr_styled_pair look = css_copy_look(style);
  const bool keep = content_keep_colours(ps);
  tml_private* priv = tml_priv(ps);
  // Cleared before the writers run, so whatever follows this input no longer counts as being at
  // the start of a line.
  priv->flags &= ~TML_FLAG_LINE_START;

  // The formatter: the page's own only where the variable has the input's type.
  const char* formatter = nullptr;
  // The format is checked against the input's type even if it will not be used. A number input on
  // a string variable still fails on a bad integer format, though a good one is then passed over
  // for the variable's own formatter.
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
  // From here on the formatter is never null, so the list and general writers get a string in any
  // case.
  if (formatter == nullptr) formatter = "";

  const tml_valref& value = in.values[0];
  if (in.type == kInputPin) {
    if (const int rc = scr_write_pininput(ps, look, keep); rc != 0) return BXML_FAIL(rc);
  } else if (in.type == INP_SUBMIT || in.type == INP_RESET) {
    // Only a literal string becomes the caption. A value that refers to a variable, or none at
    // all, gives the default text for the button's type.
    const char* caption = value.type == tml_valref_string ? value.text() : (in.type == INP_SUBMIT ? "Ok" : "Reset");
    if (const int rc = scr_write_button(ps, static_cast<uint8_t>(in.type), look, caption, keep); rc != 0) {
      return BXML_FAIL(rc);
    }
  } else if (in.type == kInputList) {
    if (vtype != TML_VAR_STRING) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
    // A list value taken from a variable needs that variable to be a string too; a literal needs
    // no such lookup.
    if (value.type == tml_valref_var) {
      int value_type = 0;
      if (const int rc = tml_var_type(ps, value.text(), &value_type); rc != 0) return BXML_FAIL(rc);
      if (value_type != TML_VAR_STRING) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
    }
    // Without a rows attribute the count passed is 0, and a missing value is passed as null rather
    // than as an unspecified reference.
    if (const int rc = scr_write_list(ps, static_cast<uint8_t>(in.rows), in.multiple ? 1 : 0, look, in.name,
                                      formatter, value.type != tml_valref_unspecified ? &value : nullptr, keep);
        rc != 0) {
      return BXML_FAIL(rc);
    }
  } else {
    if (in.type == INP_TEXTAREA && !in.has_rows) return tml_missing(ps, attr_rows);
    if (in.type == INP_TEXTAREA && !in.has_cols) return tml_missing(ps, attr_cols);
    // A password edits a string or opaque variable and takes no value attribute, whatever its
    // kind.
    if (in.type == INP_PASSWORD &&
        ((vtype != TML_VAR_STRING && vtype != TML_VAR_OPAQUE) || value.type != tml_valref_unspecified)) {
      return BXML_FAIL(BXML_ERR_ATTR);
    }
    scr_input_src src;
    src.type = static_cast<uint8_t>(in.type);
    src.readonly = in.readonly ? 1 : 0;
    src.look = look;
    if (in.type == INP_CHECKBOX || in.type == INP_RADIO) {
      // For checkboxes and radio buttons the rows byte carries the checked state, 1 or 0, and cols
      // is unused.
      src.rows = in.checked ? 1 : 0;
      src.cols = 0;
    } else {
      // The rows byte doubles as the size for inputs without rows: size 20 on a text input gives
      // rows 20 and cols 0. If both are given, as a signature allows, rows wins.
      src.rows = static_cast<uint8_t>(in.has_rows ? in.rows : in.size);
      src.cols = static_cast<uint8_t>(in.cols);
    }
    src.name = in.name;
    src.formatter = formatter;
    const auto vref = static_cast<valref_type>(vtype);
    for (std::size_t i = 0; i < SCR_INPUT_VALUES; ++i) {
      // Value, equal and not_equal (0 to 2) go with the formatter; min and max (3 and 4) do so
      // only for a date variable. For an integer variable, max is therefore passed with a null
      // formatter.
      const bool formatted = i < 3 || vtype == TML_VAR_DATE;
      src.values[i] = {in.values[i].type != tml_valref_unspecified ? &in.values[i] : nullptr, vref,
                       formatted ? formatter : nullptr};
    }
    src.alt = in.alt != nullptr ? in.alt : "";
    std::size_t end_at = 0;
    if (const int rc = scr_write_input(ps, src, &end_at, keep); rc != 0) return BXML_FAIL(rc);
    if (tml_has_content(tag)) {
      // The content is either empty or a single baddata element. get_elem leaves the END in place,
      // so tml_expect_end below is needed in both cases.
      const int code2 = get_elem(ps);
      if (code2 < 0) return BXML_FAIL(code2);
      if (code2 != BXML_ELEM_END) {
        if (code2 != element_baddata) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
        if (const int rc = content_baddata(ps, style); rc != 0) return BXML_FAIL(rc);
      }
      if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
    }
    // Patched last, so that the recorded end lies behind the bad-data block and not just behind
    // the input's own fields.
    scr_patch_here(ps, end_at);
    return 0;
  }
  // Other inputs have no content of their own.
  if (tml_has_content(tag)) {
    if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  }
  return 0;
}

// Writes the block's head, then its optional content, then patches the end. The caller passes the
// input's finished style as parent, so the block's style builds on it.
int content_baddata(tml_parser_state* ps, const css_style& parent) {
  const uint8_t tag = tml_take_tag(ps);
  const char* cls = nullptr;
  const char* id = nullptr;
  uint32_t max = 0;
  tml_valref next;
  // A block without a timeout attribute is written with the literal "2".
  tml_valref timeout = tml_valref_text(tml_valref_string, "2");
  bxml_attr rows[] = {
      bxml_attr::text(attr_class, &cls, 32),     bxml_attr::text(attr_id, &id, 32),
      bxml_attr::number(attr_max, &max, 0, 255), bxml_attr::valref(attr_next, &next),
      bxml_attr::valref(attr_timeout, &timeout),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  std::size_t end_at = 0;
  if (const int rc = scr_write_baddata(ps, static_cast<uint8_t>(max), &next, &timeout, &end_at); rc != 0) {
    return BXML_FAIL(rc);
  }
  if (tml_has_content(tag)) {
    tml_private* priv = tml_priv(ps);
    // The whole flag word is saved and put back before the result is tested. The content is thus
    // parsed with the display and form flags off, and neither an error nor a flag changed inside
    // leaks out to the enclosing screen.
    const uint32_t flags = priv->flags;
    priv->flags &= ~(TML_FLAG_DISPLAY | TML_FLAG_FORM);
    const css_style style = content_style(ps, parent, "baddata", cls, id);
    const int rc = content_block_seq(ps, style);
    priv->flags = flags;
    if (rc != 0) return BXML_FAIL(rc);
  }
  // Also done when there is no content; the end then falls directly behind the head.
  scr_patch_here(ps, end_at);
  return 0;
}
