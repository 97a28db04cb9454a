// The configuration manager: the gateway's configuration documents turned
// into each service's table files.
#pragma once

#include "browser/cfgm/cfgm_termcap.h"

// Removes every configuration table of the service `sid`; 0 or the first
// failing table's code.
int cfgm_remove(const char* sid);

// Power-on and reset: the once-only set-up after an update, and erasing
// every table.
int cfgm_init_once();
int cfgm_full_destroy();
// Reloads the chip-card and magnetic-card tables of the current service.
int cfgm_reload_icc_config();
int cfgm_reload_mag_config();
// The browser update of the gateway: 3 when the browser must exit, else 0;
// a negative code on failure.
int cfgm_cvbr_update();
