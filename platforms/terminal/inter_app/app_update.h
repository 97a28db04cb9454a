// The platform's software update, started for the application on the
// gateway's order.
#pragma once

#include <array>
#include <cstdint>

// Asks the platform to start an update for the terminal `itid` (a decimal
// text): 1 when it starts, else -34670.
int AppUpdate(char* itid);

namespace zuk::terminal {

// What the update asks of the platform: "$" and the terminal number's three
// low bytes, least significant first; no reason, no retries.
struct app_update_request {
  std::array<std::uint8_t, 4> call_info{};
  std::uint8_t reason = 0;
  std::uint8_t retries = 0;
};

// Test seam standing for the platform's configure and start: 0 when both
// succeed (the simulated platform accepts every update). Null restores the
// platform; returns the previous one.
using app_update_platform = int (*)(const app_update_request& request);
app_update_platform app_update_platform_set(app_update_platform platform);

}  // namespace zuk::terminal
