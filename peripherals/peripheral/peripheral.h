// Opening the peripherals at start-up, the one wait of every screen, card
// reader and keyboard widget, and the closing at termination.
#pragma once

#include <cstdint>

#include "platforms/terminal/async/async_per.h"

// A busy channel whose cancel failed, or a failed platform wait.
inline constexpr int PERIPHERAL_ERR_INTERNAL = -33501;

int peripheral_init(int disp);
// 0 with `result` filled (type ASYNC_RES_TIMEOUT when the time ran out), or
// a negative error.
int peripheral_wait(std::uint32_t mask, std::uint32_t timeout, async_res* result);
int peripheral_cancel(std::uint32_t mask);
int peripheral_close(int disp);
int peripheral_final_close();
