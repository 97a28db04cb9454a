#include "browser/cfgm/cfgm.h"

// No card parser keeps tables open yet: there is nothing to reopen.
int cfgm_reload_icc_config() { return 0; }

int cfgm_reload_mag_config() { return 0; }
