// Conversions into buffers of their own, as the store keeps values.
#include "varlib/cast.h"
#include "varlib/formatter.h"
#include "varlib/var_ops.h"
#include "varlib/varlib_errors.h"

int VarlibConvert(const void* val, tml_variable_type valtype, tml_variable_type targtype,
                  const char* formatter, void** outbuff) {
  if (outbuff == nullptr) return VARLIB_ERR_PROHIBITED_CAST;
  *outbuff = nullptr;
  const int size = VarlibGetCastSize(val, valtype, targtype, formatter);
  if (size < 0) return size;
  ValueBuffer buf = var_alloc(static_cast<std::size_t>(size));
  if (!buf) return VARLIB_ERR_MEMORY;
  const int written = VarlibCastValue(buf.get(), size, targtype, val, valtype, formatter);
  // 0: the size did not hold the value, which a size just computed always does.
  if (written <= 0) return written < 0 ? written : VARLIB_ERR_FORMATTING;
  *outbuff = buf.release();
  return written;
}

int VarlibDeformat(const void* val, tml_variable_type valtype, const char* formatter, void** outbuff) {
  if (outbuff == nullptr) return VARLIB_ERR_PROHIBITED_CAST;
  *outbuff = nullptr;
  if (valtype != TML_VAR_STRING || formatter == nullptr || *formatter == '\0')
    return VarlibConvert(val, valtype, valtype, nullptr, outbuff);
  // Read back with hidden positions in clear: the bare characters.
  constexpr uint8_t kMode = FRMT_MODE_DONT_HIDE;
  const char* text = val == nullptr ? "" : static_cast<const char*>(val);
  const int size = FormattedSize(text, formatter, valtype, kMode);
  if (size < 0) return size;
  ValueBuffer buf = var_alloc(static_cast<std::size_t>(size));
  if (!buf) return VARLIB_ERR_MEMORY;
  const int written = Format(text, formatter, valtype, kMode, buf.get(), size);
  if (written < 0) return written;
  *outbuff = buf.release();
  return written;
}
