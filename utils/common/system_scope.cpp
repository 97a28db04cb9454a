// Kept in an object file of its own: the variable store sets it, and nothing
// else of this module has to come along when only the pointer is needed.
#include "utils/common/common_globals.h"

tml_scope* system_scope = nullptr;
