// Fuzz entry point of the "key.cfg" reader: any bytes as the file. Parsing
// must stop inside the text, and the same text must read the same way twice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "browser/cvbr/engine/key_cfg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so that the sanitizers see any read past the end.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const key_cfg a = key_cfg_parse(text);
  const key_cfg b = key_cfg_parse(text);
  if (a.sarea_id != b.sarea_id || a.us_number != b.us_number || a.bank_id != b.bank_id) std::abort();
  return 0;
}
