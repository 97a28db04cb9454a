/*
 * Hands the whole job to the shared module-state reset and adds nothing.
 */
#include "tests/support/power_cycle.h"

#include "utils/common/module_state.h"

namespace zuk_test {

void power_cycle() {
  zuk::reset_all_state();
}

}  // namespace zuk_test
