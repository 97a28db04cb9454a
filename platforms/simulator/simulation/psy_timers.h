// The timers' side of the peripheral wait: they fire and count down only
// while somebody waits there.
#pragma once

#include <cstdint>

namespace zuk::sim {

// Fires every started timer whose count has run out; returns the OR of
// their event bits with PSY_EVENT_RECEIVED, or 0.
std::uint32_t fire_due_timers();

// Takes slept ticks off every started timer.
void count_down_timers(int slept);

}  // namespace zuk::sim
