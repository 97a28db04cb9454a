// The input being edited: prepared from its variable, fed key by key or as
// a whole text, checked and stored when it is left.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "browser/cvbr/engine/fpm.h"
#include "browser/cvbr/engine/fpm_check.h"
#include "browser/cvbr/engine/fpm_edit.h"
#include "browser/cvbr/engine/fpm_keymate.h"
#include "browser/rnm/rnm_focus.h"
#include "utils/common/language.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/cast.h"
#include "varlib/formatter.h"
#include "varlib/formatter_defaults.h"
#include "varlib/varlib.h"

namespace {

// Password fields are typed through a mask that hides all but the last.
constexpr const char* kPasswordFormat = "c#*";

// The value, whole, and as much of it as the raw buffer holds.
void copy_raw(fpm_cx* f, const char* text) {
  // `value` keeps the whole text while `input_buf` takes at most FPM_BUF_SIZE - 1 bytes and a
  // terminator, so the two differ for a long text. FpmCheckInput judges `value`, FpmInputDone
  // judges `input_buf`.
  f->value = text;
  const std::size_t n = std::min(f->value.size(), FPM_BUF_SIZE - 1);
  std::memcpy(f->input_buf, text, n);
  f->input_buf[n] = '\0';
}

// The variable's value into the raw buffer. 0, or a formatting code.
int load_value(fpm_cx* f, tml_variable_type var_type, const void* value) {
  if (value == nullptr) return 0;
  // Only a date variable in a date input is turned into bare digits by the field's format, with
  // the literals skipped. Any other pairing goes through the string conversion below, using the
  // variable type's default formatter.
  if (f->type == TML_VAR_DATE && var_type == TML_VAR_DATE) {
    const char* format = !f->format.empty() ? f->format.c_str() : VarlibDefaultFormatter(TML_VAR_DATE);
    const int size = FormattedSize(value, format, TML_VAR_DATE, FRMT_MODE_FORMAT | FRMT_MODE_SKIP_LITERALS);
    if (size < 0) return FPM_ERR_FORMAT;
    // One byte more than the measured size, because copy_raw reads the digits as a terminated
    // string.
    std::vector<char> digits(static_cast<std::size_t>(size) + 1, '\0');
    if (VarlibDatePureFormat(digits.data(), static_cast<const tml_datetime*>(value), format) < 0)
      return FPM_ERR_FORMAT;
    copy_raw(f, digits.data());
    return 0;
  }
  void* text = nullptr;
  if (VarlibConvert(value, var_type, TML_VAR_STRING, VarlibDefaultFormatter(var_type), &text) < 0)
    return FPM_ERR_FORMAT;
  // A conversion that succeeds without a text leaves the buffers as they were; the text is owned
  // here and freed after the copy.
  if (text != nullptr) copy_raw(f, static_cast<const char*>(text));
  std::free(text);
  return 0;
}

// The same five types that prepare has a case for. A type added here alone would make
// FpmCheckInput answer FPM_ERR_INPUT_TYPE.
bool text_input(InputType type) {
  return type == INP_TEXT || type == INP_TEXTAREA || type == INP_NUMBER || type == INP_DATE ||
         type == INP_PASSWORD;
}

// Works in a fixed order: key table, cleared buffers, type and validator, then format and value
// from the variable. The sign check needs the final format, and the cursor position needs the
// loaded text.
int prepare(fpm_cx* f, rnm_focus_element* focus) {
  f->type = 255;
  f->accept = nullptr;
  f->modified = 0;
  f->sign = 0;
  if (const int rc = input_build_lang(f, get_def_language()); rc < 0) return rc;
  if (focus == nullptr) return FPM_ERR_UNKNOWN;
  if (focus->type != RNM_INPUT) return FPM_ERR_INPUT_TYPE;
  rnm_input* in = &focus->focusElements.input;
  f->input = in;
  f->format = in->formatter;
  f->pos = 0;
  f->blink_count = 0;
  f->key_prev = 0;
  f->cursor_blank = 0;
  std::memset(f->buf, 0, sizeof f->buf);
  std::memset(f->input_buf, 0, sizeof f->input_buf);
  std::memset(f->input_char, 0, sizeof f->input_char);
  f->value.clear();
  switch (in->type) {
    case INP_TEXTAREA:
    case INP_TEXT:
      f->type = TML_VAR_STRING;
      f->accept = fpm_text_validator;
      break;
    case INP_NUMBER:
      f->type = TML_VAR_INT;
      f->accept = fpm_unsigned_validator;
      break;
    case INP_DATE:
      f->type = TML_VAR_DATE;
      f->accept = fpm_date_validator;
      break;
    case INP_PASSWORD:
      f->type = TML_VAR_STRING;
      // Replaces the element's own format. As it is not empty, the variable's formatter is not
      // looked up further down.
      f->format = kPasswordFormat;
      f->accept = fpm_password_validator;
      break;
    default:
      return FPM_ERR_INPUT_TYPE;
  }

  tml_scope* scope = in->scope != nullptr ? in->scope : f->scope;
  const char* name = in->varname.c_str();
  // An input without a name, or whose variable does not exist, is no error: it starts empty with
  // the element's format.
  if (!in->varname.empty() && VarlibExists(scope, name, 0) == 1) {
    const tml_variable_type var_type = VarlibGetType(scope, name);
    auto value = VarlibRead(scope, name);
    if (var_type != TML_VAR_ERROR && value) {
      // The element's format wins. The variable's own formatter is used only when both types
      // agree; a string variable in a number input gets the default integer formatter instead.
      if (f->format.empty()) {
        auto var_format = VarlibGetFormatter(scope, name);
        if (var_type == f->type && var_format && *var_format != nullptr)
          f->format = *var_format;
        else
          f->format = VarlibDefaultFormatter(static_cast<tml_variable_type>(f->type));
      }
      // A stored password is not loaded, so the field starts empty.
      if (in->type != INP_PASSWORD) {
        if (const int rc = load_value(f, var_type, *value); rc < 0) return rc;
      }
    }
  }
  // `sign` is what lets FpmInput apply a leading minus, so it is set together with the signed
  // validator.
  if (f->type == TML_VAR_INT && VarlibSignFormatter(f->format.empty() ? nullptr : f->format.c_str()) != 0) {
    f->sign = 1;
    f->accept = fpm_signed_validator;
  }
  // A number reading exactly "0" is edited as an empty field, but `value` keeps the "0" and
  // FpmCheckInput still judges it.
  if (f->type == TML_VAR_INT && std::strcmp(f->input_buf, "0") == 0) f->input_buf[0] = '\0';
  f->pos = static_cast<int>(std::strlen(f->input_buf));
  return fill_buffers(f, 0);
}

}  // namespace

int FpmInputInit(fpm_cx* fpm, rnm_focus_element* focus) {
  if (fpm == nullptr) return FPM_ERR_UNKNOWN;
  const int rc = prepare(fpm, focus);
  if (rc < 0 && rc != FPM_ERR_BADDATA) TRACE(FPM, "FpmInputInit: %d", rc);
  return rc;
}

int FpmInput(fpm_cx* fpm, int code, const char* input_string, int phone_like) {
  if (fpm == nullptr || fpm->input == nullptr) return FPM_ERR_UNKNOWN;
  // A read-only input swallows the key or text and reports success, with nothing redrawn.
  if (fpm->input->readonly != 0) return 0;
  if (input_string == nullptr) {
    if (const int rc = input_simple(fpm, code, phone_like); rc < 0) return rc;
    return fill_buffers(fpm, (code & FPM_KEY_TICK) != 0 ? 1 : 0);
  }
  // A whole text replaces what was there and is then typed byte by byte as direct keys.
  if (const int rc = fpm_clear_field(fpm); rc < 0) return rc;
  const char* p = input_string;
  const bool negative = *p == '-';
  if (negative) ++p;
  for (bool first = true; *p != '\0'; ++p, first = false) {
    // The cast keeps a byte such as 0xE9 from being sign-extended to 0xFFFFFFE9, which would set
    // flag bits in the key code.
    if (const int rc = input_simple(fpm, FPM_KEY_DIRECT | static_cast<unsigned char>(*p), phone_like); rc < 0)
      return rc;
    // The sign waits for the first character because input_changesign leaves an empty text alone:
    // "-12" becomes "1", "-1", "-12". Without `sign` the minus is dropped, and a lone "-" leaves
    // the field empty.
    if (first && negative && fpm->sign) {
      if (const int rc = input_changesign(fpm); rc < 0) return rc;
    }
    // Runs after each character, since it learns what the next position takes.
    if (const int rc = fill_buffers(fpm, 0); rc < 0) return rc;
  }
  return 0;
}

int FpmInputDone(fpm_cx* fpm, int submit) {
  if (fpm == nullptr || fpm->input == nullptr) return FPM_ERR_UNKNOWN;
  if (submit == 0 || fpm->accept == nullptr) return 0;
  return fpm->accept(fpm, fpm->input_buf, true);
}

int FpmCheckInput(fpm_cx* fpm, rnm_focus_element* input) {
  if (fpm == nullptr || input == nullptr || input->type != RNM_INPUT) return 0;
  const rnm_input& in = input->focusElements.input;
  if (in.readonly != 0 || !text_input(in.type)) return 0;
  // A passed password is skipped because preparing it again would give an empty `value` to judge.
  // The list is matched by address, so the elements must stay where they are.
  if (in.type == INP_PASSWORD && std::find(fpm->passwords_passed.begin(), fpm->passwords_passed.end(), &in) !=
                                     fpm->passwords_passed.end())
    return 0;
  // This prepares the context anew for the element, replacing the buffers and cursor of whatever
  // input was being edited.
  if (const int rc = FpmInputInit(fpm, input); rc < 0) return rc;
  // Only what the user typed is stored: the value is judged as it is.
  return fpm->accept != nullptr ? fpm->accept(fpm, fpm->value, false) : 0;
}

int FpmRemoveCursor(fpm_cx* fpm) {
  if (fpm == nullptr) return FPM_ERR_UNKNOWN;
  return fill_buffers(fpm, 0, false);
}
