// The platform's software update, started for the application on the
// gateway's order.
#pragma once

// Asks the platform to start an update for the terminal `itid` (a decimal
// text): 1 when it starts, else 0 or a negative code.
int AppUpdate(char* itid);

namespace zuk::terminal {

// Test seam: the platform's answer to an update (the simulated platform has
// none to start, and answers 0). Null restores it; returns the previous one.
using app_update_platform = int (*)(char* itid);
app_update_platform app_update_platform_set(app_update_platform platform);

}  // namespace zuk::terminal
