// The configuration manager: the gateway's configuration documents turned
// into each service's table files.
#pragma once

// Removes every configuration table of the service `sid`; 0 or the first
// failing table's code.
int cfgm_remove(const char* sid);
