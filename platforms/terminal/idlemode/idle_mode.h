// Tells the platform whether the browser is idle, so that it may save power.
#pragma once

#include <cstdint>

// state 1: idle; any other value: busy. Returns 0.
int IdleModeSet(uint8_t state);
