// Software timers: a counter advanced by 10 at each tick of the timer
// channel, and timers that expire when it passes their stop.
#pragma once

#include <cstdint>

#include "utils/common/list.h"

// Owned by its user; the timer list only links it. Off while start and stop
// are both 0.
struct timer {
  list_head list;
  std::uint32_t timeout = 0;
  std::uint32_t stop = 0;
  std::uint32_t start = 0;
};

struct timers_head {
  list_head timers;
  std::uint32_t cntr = 0;
};

void timers_init();
void timers_close();
void single_timer_init(timer* t);
void timer_add(timer* t, std::uint32_t timeout);
// A timeout of 0xFFFFFFFF keeps the stored one.
void timer_on(timer* t, std::uint32_t timeout);
void timer_off(timer* t);
// 1 once expired, re-armed from the current count; 0 otherwise.
int timer_check(timer* t);
void timers_pause();
void timers_resume();
void timers_step();
// The current count.
std::uint32_t timers_counter();
