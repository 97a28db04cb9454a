// Kept in an object file of its own: the variable store sets it, and nothing
// else of this module has to come along when only the pointer is needed.
#include "utils/common/common_globals.h"
#include "utils/common/module_state.h"

tml_scope* system_scope = nullptr;

namespace {

// The scope itself belongs to the store, which frees it on its own reset.
const zuk::StateReset reset_system_scope{"system_scope", [] { system_scope = nullptr; }};

}  // namespace
