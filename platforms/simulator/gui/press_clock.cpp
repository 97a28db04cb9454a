#include "platforms/simulator/gui/press_clock.h"

PressClock::time_point PressClock::pressed_at(std::uint64_t stamp, time_point now) {
  if (stamp == 0) return now;
  const auto stamped = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::milliseconds(stamp));
  const auto gap = now.time_since_epoch() - stamped;
  if (!origin_ || gap < *origin_) origin_ = gap;
  const time_point at{stamped + *origin_};
  if (now - at > kMaxLag) {
    origin_ = gap;
    return now;
  }
  return at;
}
