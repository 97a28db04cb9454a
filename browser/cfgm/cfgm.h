// The configuration manager: the gateway's configuration documents turned
// into each service's table files.
#pragma once

// Removes every configuration table of the service `sid`; 0 or the first
// failing table's code.
int cfgm_remove(const char* sid);

// Has the card parsers reopen the current service's chip-card and
// magnetic-card tables. 0 or a negative code.
int cfgm_reload_icc_config();
int cfgm_reload_mag_config();
