/*
 * Wraps VarlibRead and VarlibWrite in typed calls. Each call first lets expect_type compare the
 * variable's type with the wanted one and goes on only when they do not conflict. An absent
 * variable passes that check, so its error comes from the read or write that follows.
 */
#include "varlib/varlib_access.h"

#include "varlib/varlib.h"

namespace {

// The type of the variable a read of `name` reaches, without reporting.
tml_variable_type type_of(tml_scope* scope, const char* name) {
  // Tested first because VarlibGetType would report an absent name, and the access would then
  // report it again.
  if (VarlibExists(scope, name, 0) == 0) return TML_VAR_ERROR;
  return VarlibGetType(scope, name);
}

int expect_type(tml_scope* scope, const char* name, tml_variable_type type) {
  const tml_variable_type found = type_of(scope, name);
  if (found == TML_VAR_ERROR || found == type) return 0;  // absence is reported by the access itself
  return VarlibErrPrepare(VARLIB_ERR_PROHIBITED_CAST, name, nullptr, nullptr, type, found);
}

}  // namespace

zuk::Result<int32_t> VarlibReadInt(tml_scope* scope, const char* name) {
  if (const int rc = expect_type(scope, name, TML_VAR_INT); rc < 0) return zuk::Error{rc};
  auto value = VarlibRead(scope, name);
  if (!value) return zuk::Error{value.error()};
  // A successful read can still hand out null, for a variable without a value, so the pointer is
  // tested before it is dereferenced.
  return *value == nullptr ? 0 : *static_cast<const int32_t*>(*value);
}

zuk::Result<std::string_view> VarlibReadString(tml_scope* scope, const char* name) {
  if (const int rc = expect_type(scope, name, TML_VAR_STRING); rc < 0) return zuk::Error{rc};
  auto value = VarlibRead(scope, name);
  if (!value) return zuk::Error{value.error()};
  return *value == nullptr ? std::string_view{} : std::string_view{static_cast<const char*>(*value)};
}

int VarlibWriteInt(tml_scope* scope, const char* name, int32_t value) {
  if (const int rc = expect_type(scope, name, TML_VAR_INT); rc < 0) return rc;
  return VarlibWrite(scope, name, &value);
}

int VarlibWriteString(tml_scope* scope, const char* name, const char* value) {
  if (const int rc = expect_type(scope, name, TML_VAR_STRING); rc < 0) return rc;
  return VarlibWrite(scope, name, value);
}
