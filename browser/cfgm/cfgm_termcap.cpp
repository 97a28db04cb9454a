#include "browser/cfgm/cfgm_termcap.h"

// The capabilities document is not built yet: nothing is queued.
int send_terminal_capabilities_request() { return 0; }
