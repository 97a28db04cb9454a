#include "browser/cfgm/cfgm_requests.h"

// No configuration object is kept yet, so nothing is ever due.
int cfgm_send_requests(const char*, int) { return 0; }
