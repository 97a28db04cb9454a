// The reply handler over hostile documents of a table object.
#include <cstddef>
#include <cstdint>

#include "tests/browser/cfgm/fuzz/cfgm_fuzz_setup.h"
#include "tests/browser/cfgm/test_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = cfgm_fuzz::start("cfgm_table", cfgm_test::test_object(), "table_small");
  (void)ready;
  (void)cfgm_fuzz::apply(cfgm_test::test_object(), data, size);
  return 0;
}
