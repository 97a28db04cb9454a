// The reply handler over hostile hot-card list documents.
#include <cstddef>
#include <cstdint>

#include "tests/browser/cfgm/fuzz/cfgm_fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = cfgm_fuzz::start("cfgm_hcl", g_hcl_autoconfig, "hcl_delete_p_insert_q");
  (void)ready;
  (void)cfgm_fuzz::apply(g_hcl_autoconfig, data, size);
  return 0;
}
