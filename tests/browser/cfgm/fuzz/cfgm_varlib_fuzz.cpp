// The reply handler over hostile variables documents.
#include <cstddef>
#include <cstdint>

#include "tests/browser/cfgm/fuzz/cfgm_fuzz_setup.h"

// Runs each input through the handler with g_varlib_autoconfig; its result is ignored, as a
// refused document is no failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = cfgm_fuzz::start("cfgm_varlib", g_varlib_autoconfig, "varlib_kinds");
  (void)ready;
  (void)cfgm_fuzz::apply(g_varlib_autoconfig, data, size);
  return 0;
}
