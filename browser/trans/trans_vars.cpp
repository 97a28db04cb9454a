/*
 * Moves transaction variables between Varlib's untyped values and C++ types. The readers check the
 * variable's type before they cast the pointer, keep a failed read (nullopt) apart from a variable
 * without a value (zero or empty), and return copies. The writers pass Varlib the address of a
 * local value.
 */
#include "browser/trans/trans_vars.h"

#include <cstdlib>
#include <memory>

#include "utils/common/c_free.h"
#include "varlib/cast.h"
#include "varlib/varlib.h"

std::optional<uint32_t> trans_read_uint(tml_scope* scope, const char* name) {
  if (VarlibGetType(scope, name) != TML_VAR_INT) return std::nullopt;
  const auto value = VarlibRead(scope, name);
  if (!value) return std::nullopt;
  if (*value == nullptr) return 0u;
  // Undoes the cast in trans_write_uint: 4294967295 is stored as -1 and reads back as 4294967295.
  return static_cast<uint32_t>(*static_cast<const int32_t*>(*value));
}

std::optional<std::string> trans_read_text(tml_scope* scope, const char* name) {
  const tml_variable_type type = VarlibGetType(scope, name);
  if (type == TML_VAR_ERROR) return std::nullopt;
  const auto value = VarlibRead(scope, name);
  if (!value) return std::nullopt;
  if (*value == nullptr) return std::string{};
  if (type == TML_VAR_STRING) return std::string(static_cast<const char*>(*value));
  void* text = nullptr;
  if (VarlibConvert(*value, type, TML_VAR_STRING, nullptr, &text) < 0 || text == nullptr) {
    std::free(text);
    return std::nullopt;
  }
  // Frees the converted text once the returned string has been built from it, even if that copy
  // throws.
  const std::unique_ptr<void, zuk::CFree> owned(text);
  return std::string(static_cast<const char*>(text));
}

std::optional<std::vector<uint8_t>> trans_read_opaque(tml_scope* scope, const char* name) {
  if (VarlibGetType(scope, name) != TML_VAR_OPAQUE) return std::nullopt;
  const auto value = VarlibRead(scope, name);
  if (!value) return std::nullopt;
  if (*value == nullptr) return std::vector<uint8_t>{};
  const auto* o = static_cast<const tml_opaque*>(*value);
  if (o->length == 0 || o->bytes == nullptr) return std::vector<uint8_t>{};
  return std::vector<uint8_t>(o->bytes, o->bytes + o->length);
}

bool trans_write_uint(tml_scope* scope, const char* name, uint32_t value) {
  const auto as_int = static_cast<int32_t>(value);
  return VarlibWrite(scope, name, &as_int) >= 0;
}

bool trans_write_opaque(tml_scope* scope, const char* name, const std::vector<uint8_t>& bytes) {
  // The length field has 16 bits: without this check, 65536 bytes would be written with length 0.
  if (bytes.size() > UINT16_MAX) return false;
  tml_opaque o{static_cast<uint16_t>(bytes.size()), const_cast<uint8_t*>(bytes.data())};
  if (bytes.empty()) o.bytes = nullptr;
  return VarlibWrite(scope, name, &o) >= 0;
}
