/*
 * Cuts a scan into views at fixed offsets, so "A]E0123" gives "A", "]E", "0" and "123"; nothing is
 * copied.
 */
#include "browser/parsers/img/barcode_fields.h"

int barcode_split(std::span<const std::uint8_t> received, barcode_fields* out) {
  if (received.size() <= 3) return IMG_ERR_OUT_SIZE;
  if (received[1] != ']') return IMG_ERR_OUT_FORMAT;
  const std::string_view all(reinterpret_cast<const char*>(received.data()), received.size());
  std::string_view data = all.substr(4);
  // Without a zero byte find returns npos, and the data stays whole.
  data = data.substr(0, data.find('\0'));
  *out = {all.substr(0, 1), all.substr(1, 2), all.substr(3, 1), data};
  return 0;
}
