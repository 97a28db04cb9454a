/*
 * Defines the one shared model record and registers its emptying with the module state resets.
 */
#include "platforms/terminal/terminfo/terminal_info.h"

#include "utils/common/module_state.h"

terminal_model terminal_info{};

void terminal_info_reset() {
  terminal_info = terminal_model{};
}

namespace {

const zuk::StateReset reset_terminal_info{"terminal_info", [] { terminal_info_reset(); }};

}  // namespace
