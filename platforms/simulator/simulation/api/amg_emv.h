// The simulated EMV kernel (amgEmv*).
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/simulator/simulation/api/psy.h"

// Checks an offline PIN (DF 20, its length, the digits as characters)
// against the card's, during cardholder verification.
std::int16_t amgEmvSetPinandVerify(std::uint8_t* PinCode, psyPid_t applPid);
