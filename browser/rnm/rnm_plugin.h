// Whether the PIN add-on of a name runs: the plug-in parser's status, which
// lives above the renderer and is installed by the engine once it has one.
#pragma once

#include "utils/common/entry.h"

// Non-zero while the plug-in `name` runs. Before it is installed no add-on
// runs (0).
extern zuk::Entry<int(const char* name)> plugin_started_entry;
