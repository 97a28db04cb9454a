/*
 * Runs the event timers and the plain tick delay. Starting a timer fills a slot in the shared
 * PsySystem record; nothing counts by itself. The peripheral wait calls fire_due_timers on a pass
 * and count_down_timers after sleeping, so a timer that runs out during a sleep is reported on a
 * later pass.
 */
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/psy_state.h"
#include "platforms/simulator/simulation/psy_timers.h"

namespace {

std::int16_t start_timer(std::uint32_t delay, std::uint32_t eventBits, std::uint32_t* timerId,
                         zuk::sim::psy_auto_reply kind) {
  // Each event bit has exactly one timer: the lowest set bit picks it.
  const auto slot = static_cast<std::size_t>(std::countr_zero(eventBits));
  // Bits 0x6 give slot 1 and identifier 2, and both bits are reported on firing. With no bit set
  // the count is 32, which is refused here too.
  if (slot >= zuk::sim::kPsyTimerCount) return PSY_ERR_EVENT_BITS_FORBIDDEN;
  // The count is signed, so a larger delay would turn negative and look overdue at once.
  if (delay >= 0x80000000u) return ERR_SYS_RESOURCE_PB;
  // Restarting a slot overwrites whatever timer was running in it.
  auto& timer = zuk::sim::psy_system().psy_timers[slot];
  timer.delay = delay;
  timer.cnt = static_cast<std::int32_t>(delay);
  timer.event_bit = eventBits;
  timer.auto_reply = kind;
  if (timerId != nullptr) *timerId = static_cast<std::uint32_t>(slot + 1);
  return 0;
}

}  // namespace

std::int16_t psyTimerWakeAfter(std::uint32_t delay) {
  auto left = static_cast<std::int32_t>(delay);
  while (left > 0) {
    const int slept = sim_sleep(left);
    // Without this exit, a sleep that reports no progress would keep the loop going forever.
    if (slept <= 0) break;
    left -= std::min(slept, left);
  }
  return 0;
}

std::int16_t psyTimerEventAfter(std::uint32_t delay, std::uint32_t eventBits, std::uint32_t* timerId) {
  return start_timer(delay, eventBits, timerId, zuk::sim::PSY_TIMER_ONE_SHOT);
}

std::int16_t psyTimerEventEvery(std::uint32_t delay, std::uint32_t eventBits, std::uint32_t* timerId) {
  return start_timer(delay, eventBits, timerId, zuk::sim::PSY_TIMER_PERIODIC);
}

std::int16_t psyTimerCancel(std::uint32_t timerId) {
  // An identifier outside 1..8 names no timer and changes nothing.
  if (timerId >= 1 && timerId <= zuk::sim::kPsyTimerCount) zuk::sim::psy_system().psy_timers[timerId - 1].delay = 0;
  return 0;
}

namespace zuk::sim {

std::uint32_t fire_due_timers() {
  std::uint32_t result = 0;
  for (psy_timer& timer : psy_system().psy_timers) {
    if (timer.delay == 0 || timer.cnt > 0) continue;
    result |= timer.event_bit | PSY_EVENT_RECEIVED;
    // A periodic timer restarts from its full delay, so missed periods merge: with delay 10 and
    // count -25 it fires once and the count becomes 10.
    if (timer.auto_reply == PSY_TIMER_PERIODIC)
      timer.cnt = static_cast<std::int32_t>(timer.delay);
    else
      timer.delay = 0;
  }
  return result;
}

void count_down_timers(int slept) {
  for (psy_timer& timer : psy_system().psy_timers) {
    if (timer.delay == 0) continue;
    // Saturate: a timer nobody waits for may stay overdue for a long time.
    const std::int64_t cnt = std::int64_t{timer.cnt} - slept;
    timer.cnt = static_cast<std::int32_t>(std::max<std::int64_t>(cnt, std::numeric_limits<std::int32_t>::min()));
  }
}

}  // namespace zuk::sim
