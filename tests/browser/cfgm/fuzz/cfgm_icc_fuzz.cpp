// The reply handler over hostile chip-card documents.
#include <cstddef>
#include <cstdint>

#include "tests/browser/cfgm/fuzz/cfgm_fuzz_setup.h"

// Runs each input through the handler with g_icc_autoconfig; the static set-up happens once, so
// inputs share one store.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = cfgm_fuzz::start("cfgm_icc", g_icc_autoconfig, "icc_full");
  (void)ready;
  (void)cfgm_fuzz::apply(g_icc_autoconfig, data, size);
  return 0;
}
