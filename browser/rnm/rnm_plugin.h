// Whether the PIN add-on of a name runs: the plug-in parser's status, which
// lives above the renderer; the card parsers' power-on step installs it
// (`parsers_power_on`).
#pragma once

#include "utils/common/entry.h"

// Non-zero while the plug-in `name` runs. Before it is installed no add-on
// runs (0).
extern zuk::Entry<int(const char* name)> plugin_started_entry;
