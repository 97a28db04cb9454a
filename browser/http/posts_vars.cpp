/*
 * Reads and writes variables of the system scope, converting between their own type and the text
 * or integer asked for. Without a system scope each call reports failure.
 */
#include "browser/http/posts_vars.h"

#include <cstdlib>
#include <cstring>

#include "utils/common/common_globals.h"
#include "varlib/cast.h"
#include "varlib/varlib.h"

bool posts_read_text(const char* name, std::span<char> out) {
  if (out.empty()) return false;
  // Set first, so that a failed read leaves an empty text.
  out[0] = 0;
  if (system_scope == nullptr || VarlibExists(system_scope, name, 0) == 0) return false;
  auto value = VarlibRead(system_scope, name);
  if (!value || *value == nullptr) return false;
  void* text = nullptr;
  if (VarlibConvert(*value, VarlibGetType(system_scope, name), TML_VAR_STRING, nullptr, &text) < 0 || text == nullptr)
    return false;
  // strncpy adds no 0 when the text fills the space, so the last byte is set by hand.
  std::strncpy(out.data(), static_cast<const char*>(text), out.size() - 1);
  out[out.size() - 1] = 0;
  std::free(text);
  return true;
}

std::optional<int32_t> posts_read_int(const char* name) {
  if (system_scope == nullptr || VarlibExists(system_scope, name, 0) == 0) return std::nullopt;
  auto value = VarlibRead(system_scope, name);
  if (!value || *value == nullptr) return std::nullopt;
  const tml_variable_type type = VarlibGetType(system_scope, name);
  // An integer variable is read in place; only other types go through a conversion, whose result
  // is freed after copying.
  if (type == TML_VAR_INT) return *static_cast<const int32_t*>(*value);
  void* number = nullptr;
  if (VarlibConvert(*value, type, TML_VAR_INT, nullptr, &number) < 0 || number == nullptr) return std::nullopt;
  const int32_t result = *static_cast<const int32_t*>(number);
  std::free(number);
  return result;
}

bool posts_write_int(const char* name, int32_t value) {
  return system_scope != nullptr && VarlibCast(system_scope, name, &value, TML_VAR_INT, nullptr, 0) >= 0;
}

bool posts_write_text(const char* name, const char* value) {
  return system_scope != nullptr && VarlibCast(system_scope, name, value, TML_VAR_STRING, nullptr, 0) >= 0;
}
