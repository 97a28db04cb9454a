// The text an input field shows for its variable.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "browser/rnm/CInput.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "varlib/cast.h"
#include "varlib/formatter.h"
#include "varlib/formatter_defaults.h"
#include "varlib/varlib.h"

namespace zuk::rnm {

namespace {

// Records the code as well as wrapping it, so callers of field_text can pass the error on without
// recording it again.
zuk::Error field_text_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return zuk::Error{rc};
}

// A buffer of `size` bytes for the store to fill; its text up to the NUL.
struct field_text_buffer {
  std::string s;
  bool make(int size) {
    try {
      // Allocates at least one byte, so a reported size of 0 still gives a writable, NUL-filled
      // buffer.
      s.assign(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  std::string take() {
    // Cuts the string at the first NUL, because the buffer may be larger than the text written to
    // it. The string's own terminator bounds the search even when the buffer is full.
    s.resize(std::strlen(s.c_str()));
    return std::move(s);
  }
};

tml_variable_type field_target_type(InputType type) {
  switch (type) {
    case INP_DATE:
      return TML_VAR_DATE;
    case INP_NUMBER:
      return TML_VAR_INT;
    default:
      return TML_VAR_STRING;
  }
}

}  // namespace

zuk::Result<std::string> CInput::field_text() const {
  switch (base->input().type) {
    case INP_NUMBER:
    case INP_DATE:
    case INP_TEXT:
      return formatted_text();
    case INP_PASSWORD:
      return password_text();
    // Other input types show nothing, and that is not an error.
    default:
      return std::string();
  }
}

// Reads the variable, picks one formatter and renders the value by one of two routes: dates go
// through a tml_datetime, everything else through plain text that is then formatted as the target
// type.
zuk::Result<std::string> CInput::formatted_text() const {
  const rnm_input& in = base->input();
  const char* name = in.varname.c_str();
  const tml_variable_type vtype = VarlibGetType(in.scope, name);
  if (vtype == TML_VAR_ERROR) return field_text_failed(RNM_ERR_VARLIB);
  if (vtype == TML_VAR_OPAQUE || (vtype == TML_VAR_DATE && in.type != INP_DATE))
    return field_text_failed(RNM_ERR_DATE_VAR_TYPE);
  const auto value = VarlibRead(in.scope, name);
  if (!value) return field_text_failed(RNM_ERR_VARLIB);
  const tml_variable_type target = field_target_type(in.type);
  const char* fmt = nullptr;
  // The field's own formatter wins. The variable's formatter is used only if its type matches the
  // field's: a number field on a string variable skips it and takes the default for TML_VAR_INT.
  if (!in.formatter.empty()) {
    fmt = in.formatter.c_str();
  } else if (vtype == target) {
    const auto own = VarlibGetFormatter(in.scope, name);
    if (own) fmt = *own;
  }
  if (fmt == nullptr) fmt = VarlibDefaultFormatter(target);

  field_text_buffer out;
  if (target == TML_VAR_DATE) {
    tml_datetime dt{};
    // The value is first brought to a datetime, then written out with the same formatter. Here a
    // result of 0 counts as failure too, unlike in the later cast to text.
    if (VarlibCastValue(&dt, sizeof dt, TML_VAR_DATE, *value, vtype, fmt) <= 0) return field_text_failed(RNM_ERR_VARLIB);
    const int need = VarlibGetCastSize(&dt, TML_VAR_DATE, TML_VAR_STRING, fmt);
    if (need < 0) return field_text_failed(RNM_ERR_VARLIB);
    if (!out.make(need)) return field_text_failed(RNM_ERR_MEMORY);
    if (VarlibCastValue(out.s.data(), static_cast<int>(out.s.size()), TML_VAR_STRING, &dt, TML_VAR_DATE, fmt) < 0)
      return field_text_failed(RNM_ERR_VARLIB);
    return out.take();
  }
  void* raw = nullptr;
  const int rc = VarlibConvert(*value, vtype, TML_VAR_STRING, VarlibDefaultFormatter(vtype), &raw);
  // Takes ownership before the result is checked, so the converted text is freed on the error
  // paths as well.
  const std::unique_ptr<void, decltype(&std::free)> plain(raw, &std::free);
  if (rc < 0 || raw == nullptr) return field_text_failed(RNM_ERR_VARLIB);
  const auto* text = static_cast<const char*>(raw);
  const int need = VarlibFormatStringSize(text, target, fmt);
  if (need < 0) return field_text_failed(RNM_ERR_VARLIB);
  if (!out.make(need)) return field_text_failed(RNM_ERR_MEMORY);
  if (VarlibFormatString(out.s.data(), text, target, fmt, 0, 0) < 0) return field_text_failed(RNM_ERR_VARLIB);
  return out.take();
}

zuk::Result<std::string> CInput::password_text() const {
  const rnm_input& in = base->input();
  const auto value = VarlibRead(in.scope, in.varname.c_str());
  const tml_variable_type vtype = VarlibGetType(in.scope, in.varname.c_str());
  if (!value || vtype == TML_VAR_ERROR) return field_text_failed(RNM_ERR_VARLIB);
  // A variable without a value has nothing typed into it either.
  const void* v = *value;
  // Only null, an empty string or a zero-length opaque value counts as empty; an integer 0 still
  // shows stars.
  const bool empty = v == nullptr || (vtype == TML_VAR_STRING && *static_cast<const char*>(v) == '\0') ||
                     (vtype == TML_VAR_OPAQUE && static_cast<const tml_opaque*>(v)->length == 0);
  if (empty) return std::string();
  try {
    // The number of stars follows the field's size and not the value: a field of size 8 shows
    // eight for a three-letter password. The fallback of 6 matches the one in
    // fixed_width_for_type.
    return std::string(static_cast<std::size_t>(in.size != 0 ? in.size : 6), '*');
  } catch (const std::bad_alloc&) {
    return field_text_failed(RNM_ERR_MEMORY);
  }
}

}  // namespace zuk::rnm
