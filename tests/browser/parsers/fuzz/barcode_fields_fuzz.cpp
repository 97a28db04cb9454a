// Any bytes as the imager's scan: the fields lie within them, in order, and
// the data holds no zero byte.
#include <cstddef>
#include <cstdint>

#include "browser/parsers/img/barcode_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  barcode_fields f;
  const int rc = barcode_split({data, size}, &f);
  if (rc == 0) {
    const char* base = reinterpret_cast<const char*>(data);
    if (size < 4 || f.code_id.size() != 1 || f.aim_id.size() != 2 || f.aim_modifier.size() != 1) __builtin_trap();
    if (f.aim_id.front() != ']' || f.data.data() != base + 4 || f.data.size() > size - 4) __builtin_trap();
    if (f.data.find('\0') != f.data.npos) __builtin_trap();
  } else if (rc != IMG_ERR_OUT_SIZE && rc != IMG_ERR_OUT_FORMAT) {
    __builtin_trap();
  }
  return 0;
}
