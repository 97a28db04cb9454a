// The reply handler over hostile services replies.
#include <cstddef>
#include <cstdint>

#include "tests/browser/cfgm/fuzz/cfgm_fuzz_setup.h"

// Runs each input through the handler with g_service_autoconfig, after a single set-up that must
// first apply "services_subscribe".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = cfgm_fuzz::start("cfgm_services", g_service_autoconfig, "services_subscribe");
  (void)ready;
  (void)cfgm_fuzz::apply(g_service_autoconfig, data, size);
  return 0;
}
