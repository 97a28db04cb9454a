/*
 * Reads settings quietly: peek tests existence and type before it reads, and the two public
 * functions turn its null into nullopt.
 */
#include "varlib/var_peek.h"

#include "varlib/varlib.h"

namespace {

const void* peek(tml_scope* scope, const char* name, tml_variable_type type) {
  // The order matters: VarlibGetType reports an absent name, so VarlibExists has to rule that out
  // first.
  if (scope == nullptr || VarlibExists(scope, name, 0) == 0 || VarlibGetType(scope, name) != type)
    return nullptr;
  auto value = VarlibRead(scope, name);
  return value ? *value : nullptr;
}

}  // namespace

std::optional<int32_t> varlib_peek_int(tml_scope* scope, const char* name) {
  const void* value = peek(scope, name, TML_VAR_INT);
  if (value == nullptr) return std::nullopt;
  return *static_cast<const int32_t*>(value);
}

std::optional<std::string_view> varlib_peek_string(tml_scope* scope, const char* name) {
  const void* value = peek(scope, name, TML_VAR_STRING);
  if (value == nullptr) return std::nullopt;
  return std::string_view{static_cast<const char*>(value)};
}
