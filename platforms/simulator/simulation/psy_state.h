// The record of the system services: tick origin, a test's wall clock,
// timers and the shared SHA-1 context.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platforms/simulator/simulation/sha1_chain.h"

namespace zuk::sim {

enum psy_auto_reply : int { PSY_TIMER_PERIODIC = 0, PSY_TIMER_ONE_SHOT = 1 };

// Slot i belongs to event bit i.
struct psy_timer {
  std::uint32_t event_bit = 0;  // all bits given at the start
  std::uint32_t delay = 0;      // period in ticks; 0: idle
  std::int32_t cnt = 0;         // ticks left before it fires
  psy_auto_reply auto_reply = PSY_TIMER_ONE_SHOT;
};

inline constexpr std::size_t kPsyTimerCount = 8;

// The local zone's offset for one second of the host clock, and the TZ value
// it was asked under: the same second under the same TZ has the same offset.
struct ZoneOffset {
  std::int64_t second = -1;  // -1: none asked yet
  std::optional<std::string> tz;
  long offset = 0;
};

struct PsySystem {
  // Tick origin, set by the first psyGetTicks.
  std::optional<std::chrono::steady_clock::time_point> app_start_timer;
  // A test's wall clock for the date and time reads (null: the host's).
  std::chrono::system_clock::time_point (*wall_clock)() = nullptr;
  std::array<psy_timer, kPsyTimerCount> psy_timers{};
  Sha1Chain ctx;
  ZoneOffset zone;

  void reset();
};

PsySystem& psy_system();

}  // namespace zuk::sim
