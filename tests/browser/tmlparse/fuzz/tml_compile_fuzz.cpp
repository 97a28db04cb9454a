// Fuzz entry point of the TML compiler: any bytes as a page of a service
// "svc", compiled as the unit tests compile pages (tml_fuzz_start.h). Screens
// and links are thrown away; the store's variables accumulate across inputs,
// as they would across a service's pages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/browser/tmlparse/fuzz/tml_fuzz_start.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = tml_fuzz::start("tmlfuzz");
  if (!ready) std::abort();
  std::vector<uint8_t> page(data, data + size);
  if (tml_fuzz::compile(page) > 1) std::abort();
  return 0;
}
