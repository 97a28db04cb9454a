// Which plug-in runs: the PIN add-on is marked started while a PIN is
// entered, and a plug-in that answered a call is marked started, so that a
// PIN-data screen may show its picture.
#pragma once

// Records `status` (1 started, 0 stopped) for the plug-in `name`.
void SetPluginStatus(const char* name, int status);
// The recorded status when `name` is the plug-in last recorded (the whole
// name), else 0.
int IsPluginStarted(const char* name);
