#include "platforms/simulator/gui/press_clock.h"

PressClock::time_point PressClock::pressed_at(std::uint64_t stamp, time_point now) {
  if (stamp == 0) return now;
  const auto stamped = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::milliseconds(stamp));
  const auto gap = now.time_since_epoch() - stamped;
  // A stamp before the last one: the window system's clock went back (or
  // wrapped), and no earlier gap tells its origin any more.
  if (stamp < last_stamp_) least_.clear();
  last_stamp_ = stamp;
  while (!least_.empty() && now - least_.front().arrived > kMaxLag) least_.pop_front();
  while (!least_.empty() && least_.back().gap >= gap) least_.pop_back();
  least_.push_back({now, gap});
  const time_point at{stamped + least_.front().gap};
  if (now - at > kMaxLag) {
    least_.assign(1, {now, gap});
    return now;
  }
  return at;
}
