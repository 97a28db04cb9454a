/*
 * Reads and writes variables as text or as a 32-bit integer on top of the variable store. A read
 * asks for the type first, then the value, and converts it into an allocated result that is copied
 * and freed here, so callers get a plain value. A write names the type of what it passes and
 * leaves the conversion to the store. A null scope is refused before the store is called.
 */
#include "browser/cvbr/engine/cvbr_vars.h"

#include <cstdlib>

#include "varlib/cast.h"
#include "varlib/varlib.h"

zuk::Result<std::string> cvbr_var_text(tml_scope* scope, const char* name) {
  if (scope == nullptr) return zuk::Error{VARLIB_ERR_SCOPE};
  const tml_variable_type type = VarlibGetType(scope, name);
  if (type == TML_VAR_ERROR) return zuk::Error{VARLIB_ERR_ABSENT};
  auto value = VarlibRead(scope, name);
  if (!value) return zuk::Error{value.error()};
  // Null without an error means the variable exists but holds no value.
  if (*value == nullptr) return std::string{};
  void* text = nullptr;
  if (const int rc = VarlibConvert(*value, type, TML_VAR_STRING, nullptr, &text); rc < 0)
    return zuk::Error{rc};
  std::string out = text != nullptr ? static_cast<const char*>(text) : "";
  std::free(text);
  return out;
}

zuk::Result<int32_t> cvbr_var_int(tml_scope* scope, const char* name) {
  if (scope == nullptr) return zuk::Error{VARLIB_ERR_SCOPE};
  const tml_variable_type type = VarlibGetType(scope, name);
  if (type == TML_VAR_ERROR) return zuk::Error{VARLIB_ERR_ABSENT};
  auto value = VarlibRead(scope, name);
  if (!value) return zuk::Error{value.error()};
  if (*value == nullptr) return 0;
  // Copied straight out, so unlike a converted result there is nothing to free.
  if (type == TML_VAR_INT) return *static_cast<const int32_t*>(*value);
  void* out = nullptr;
  if (const int rc = VarlibConvert(*value, type, TML_VAR_INT, nullptr, &out); rc < 0) return zuk::Error{rc};
  const int32_t v = out != nullptr ? *static_cast<const int32_t*>(out) : 0;
  std::free(out);
  return v;
}

int cvbr_var_set_text(tml_scope* scope, const char* name, const char* value) {
  if (scope == nullptr) return VARLIB_ERR_SCOPE;
  const int rc = VarlibCast(scope, name, value, TML_VAR_STRING, nullptr, 0);
  // Positive results of the cast are folded to 0, so callers see 0 or a negative code.
  return rc < 0 ? rc : 0;
}

int cvbr_var_set_int(tml_scope* scope, const char* name, int32_t value) {
  if (scope == nullptr) return VARLIB_ERR_SCOPE;
  const int rc = VarlibCast(scope, name, &value, TML_VAR_INT, nullptr, 0);
  return rc < 0 ? rc : 0;
}
