// The simulated EMV kernel (amgEmv*).
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"
#include "platforms/simulator/simulation/api/psy.h"

inline constexpr std::int16_t AMG_ERR_CALLS_SEQUENCE = -4403;

// Checks an offline PIN (DF 20, its length, the digits as characters)
// against the card's, during cardholder verification.
std::int16_t amgEmvSetPinandVerify(std::uint8_t* PinCode, psyPid_t applPid);
