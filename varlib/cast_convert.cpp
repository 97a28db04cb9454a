// Conversions between the types. Masks of the formatters are not applied
// here: copies and plain decimal text only.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "varlib/cast.h"
#include "varlib/var_ops.h"
#include "varlib/varlib_errors.h"

namespace {

int hand_over(ValueBuffer buf, int size, void** outbuff) {
  if (!buf) return VARLIB_ERR_MEMORY;
  *outbuff = buf.release();
  return size;
}

ValueBuffer copy_bytes(const void* src, std::size_t size) {
  ValueBuffer buf = var_alloc(size);
  if (buf && src != nullptr) std::memcpy(buf.get(), src, size);
  return buf;
}

}  // namespace

int VarlibConvert(const void* val, tml_variable_type valtype, tml_variable_type targtype,
                  const char* /*formatter*/, void** outbuff) {
  if (outbuff == nullptr) return VARLIB_ERR_PROHIBITED_CAST;
  *outbuff = nullptr;
  if (!tml_type_valid(valtype) || !tml_type_valid(targtype)) return VARLIB_ERR_PROHIBITED_CAST;

  if (valtype == targtype) {
    switch (targtype) {
      case TML_VAR_INT: return hand_over(copy_bytes(val, sizeof(int32_t)), sizeof(int32_t), outbuff);
      case TML_VAR_DATE:
        return hand_over(copy_bytes(val, sizeof(tml_datetime)), sizeof(tml_datetime), outbuff);
      case TML_VAR_STRING: {
        const char* text = val == nullptr ? "" : static_cast<const char*>(val);
        const std::size_t size = std::strlen(text) + 1;
        return hand_over(copy_bytes(text, size), static_cast<int>(size), outbuff);
      }
      case TML_VAR_OPAQUE: {
        const auto* op = static_cast<const tml_opaque*>(val);
        std::span<const uint8_t> bytes;
        if (op != nullptr && op->length != 0 && op->bytes != nullptr) bytes = {op->bytes, op->length};
        return hand_over(var_make_opaque(bytes), static_cast<int>(TML_OPAQUE_HEAD + bytes.size()),
                         outbuff);
      }
      default: break;
    }
  }
  if (valtype == TML_VAR_INT && targtype == TML_VAR_STRING) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%" PRId32,
                                val == nullptr ? 0 : *static_cast<const int32_t*>(val));
    return hand_over(copy_bytes(text, n + 1), n + 1, outbuff);
  }
  if (valtype == TML_VAR_STRING && targtype == TML_VAR_INT) {
    int32_t number = 0;
    if (val != nullptr) {
      const char* text = static_cast<const char*>(val);
      char* end = nullptr;
      errno = 0;
      const long parsed = std::strtol(text, &end, 10);
      if (*end != '\0' || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX)
        return VARLIB_ERR_PROHIBITED_CAST;
      number = static_cast<int32_t>(parsed);
    }
    return hand_over(copy_bytes(&number, sizeof number), sizeof number, outbuff);
  }
  return VARLIB_ERR_PROHIBITED_CAST;
}

int VarlibDeformat(const void* val, tml_variable_type valtype, const char* formatter, void** outbuff) {
  return VarlibConvert(val, valtype, valtype, formatter, outbuff);
}
