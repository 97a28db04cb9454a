/*
 * Defines the global `etl` and registers a named reset that clears its display fields, leaving the
 * layout lists untouched.
 */
#include "platforms/simulator/simulation/eterm_layout.h"

#include "utils/common/module_state.h"

eterm_layout etl;

void eterm_layout::reset_display() {
  dsf = {};
  model = 0;
  pmode_cur = {};
  pscreen_cur = {};
  pterm_cur = nullptr;
}

namespace {

const zuk::StateReset reset_etl_display{"etl_display", [] { etl.reset_display(); }};

}  // namespace
