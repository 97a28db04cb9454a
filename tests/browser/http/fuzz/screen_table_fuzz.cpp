// The "_id" reader over any bytes: refuses sizes that are not whole records
// and reads every record of the others.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "browser/http/cache_screens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto table = screen_table_parse(std::span<const uint8_t>(data, size));
  if (!table) {
    if (size % CACHE_SCREEN_RECORD_SIZE == 0 && size / CACHE_SCREEN_RECORD_SIZE < 30000) std::abort();
    return 0;
  }
  if (table.value().screens.size() * CACHE_SCREEN_RECORD_SIZE != size) std::abort();
  (void)screen_find(&table.value(), "menu");
  return 0;
}
