// Which plug-in runs: the PIN add-on is marked started while a PIN is
// entered, so that a PIN-data screen may show its picture.
#pragma once

// Records `status` (1 started, 0 stopped) for the plug-in `name`.
void SetPluginStatus(const char* name, int status);
