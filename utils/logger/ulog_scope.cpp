// No service declares logs yet: there is nothing to load or destroy.
#include "utils/logger/ulog_scope.h"

int ulog_load_scope(tml_scope*) { return 0; }

int destroy_ulogs(const char*) { return 0; }
