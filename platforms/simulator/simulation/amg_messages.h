// Inter-application messages as the simulator's start-up calls it.
#pragma once

// Readies the message simulation and its configuration: 0, or -1 (the
// start-up then stops).
int init_amg_config();
