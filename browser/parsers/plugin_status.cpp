// No plug-in parser exists yet to keep or answer the status: recording it
// has nothing to do.
#include "browser/parsers/plugin_status.h"

void SetPluginStatus(const char*, int) {}
