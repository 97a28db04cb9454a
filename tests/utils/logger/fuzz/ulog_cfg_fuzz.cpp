// Fuzz entry point of the stored log declarations ("USER_LOG_CFG"): any
// bytes as a service's saved value; what parses must serialise again
// within the same bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "utils/logger/ulog_cfg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  auto logs = ulog_cfg_parse({data, size});
  if (!logs) return 0;
  ulog_scope_head head;
  head.loggers = std::move(*logs);
  // Texts are kept at most as long as they were stored, so the bytes never grow.
  if (ulog_cfg_serialize(head).size() > size) std::abort();
  return 0;
}
