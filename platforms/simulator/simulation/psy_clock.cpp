// Clock, ticks and the recorded date and time updates.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/psy_state.h"
#include "platforms/simulator/simulation/test_hooks.h"

namespace {

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::chrono::system_clock::time_point wall_now() {
  const auto clock = zuk::sim::psy_system().wall_clock;
  return clock != nullptr ? clock() : std::chrono::system_clock::now();
}

bool local_time(std::time_t secs, std::tm& out) {
  tzset();  // the host's time-zone data may have changed since the last call
  return localtime_r(&secs, &out) != nullptr;
}

}  // namespace

std::uint32_t psyGetTicks() {
  // Counted on a monotonic clock, so that a step of the wall clock or a
  // change to summer time cannot make the platform's time-outs jump.
  const auto now = std::chrono::steady_clock::now();
  auto& origin = zuk::sim::psy_system().app_start_timer;
  if (!origin) {
    origin = now;
    return 0;
  }
  const auto hundredths = std::chrono::duration_cast<std::chrono::milliseconds>(now - *origin).count() / 10;
  return static_cast<std::uint32_t>(hundredths);
}

std::int16_t psyTimeGet(psyTime_t* timer) {
  if (timer == nullptr) return ERR_INVALID_PARAMETER;
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(wall_now().time_since_epoch()).count();
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  // The zone is asked once a second at most (the trace stamps every line):
  // within a second only a new TZ can change the answer.
  zuk::sim::ZoneOffset& zone = zuk::sim::psy_system().zone;
  const char* tz = std::getenv("TZ");
  if (zone.second != static_cast<std::int64_t>(secs) || zone.tz.has_value() != (tz != nullptr) ||
      (tz != nullptr && *zone.tz != tz)) {
    std::tm local{};
    if (!local_time(secs, local)) return ERR_INTERNAL;
    // tm_gmtoff is the zone's offset east of UTC including summer time.
    zone.second = static_cast<std::int64_t>(secs);
    zone.tz = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
    zone.offset = local.tm_gmtoff;
  }
  const std::int64_t local_secs = static_cast<std::int64_t>(secs) + zone.offset;
  *timer = static_cast<psyTime_t>(local_secs * 100 + (ms % 1000) / 10);
  return 0;
}

std::int16_t psyDateTimeGet(std::uint32_t* systemDate, std::uint32_t* systemTime) {
  if (systemDate == nullptr || systemTime == nullptr) return ERR_INVALID_PARAMETER;
  std::tm local{};
  if (!local_time(std::chrono::system_clock::to_time_t(wall_now()), local)) return ERR_INTERNAL;
  *systemDate = (static_cast<std::uint32_t>(local.tm_year + 1900) << 16) |
                (static_cast<std::uint32_t>(local.tm_mon + 1) << 8) | static_cast<std::uint32_t>(local.tm_mday);
  *systemTime = (static_cast<std::uint32_t>(local.tm_hour) << 16) | (static_cast<std::uint32_t>(local.tm_min) << 8) |
                static_cast<std::uint32_t>(local.tm_sec);
  return 0;
}

std::int16_t psyGMTimeGet(std::uint32_t* SecsSince01011970) {
  if (SecsSince01011970 == nullptr) return ERR_INVALID_PARAMETER;
  *SecsSince01011970 = static_cast<std::uint32_t>(std::chrono::system_clock::to_time_t(wall_now()));
  return 0;
}

std::int16_t psyDateTimeForcedUpdate(std::uint32_t date, std::uint32_t time) {
  // The host's clock is not the simulator's to set; the request is only kept.
  std::unique_ptr<std::FILE, CloseFile> file(std::fopen("datetime.txt", "a+"));
  if (!file) return PSY_TIME_ERR_DATE_UPDATE_FAILED;
  std::fprintf(file.get(), "FORCED Date=%02d/%02d/%02d Time=%02d:%02d:%02d\n", static_cast<int>(date >> 16),
               static_cast<int>((date >> 8) & 0xFF), static_cast<int>(date & 0xFF), static_cast<int>(time >> 16),
               static_cast<int>((time >> 8) & 0xFF), static_cast<int>(time & 0xFF));
  return 0;
}

namespace zuk::sim::test_hooks {

void psy_set_clock(std::chrono::system_clock::time_point (*now)()) { psy_system().wall_clock = now; }

}  // namespace zuk::sim::test_hooks
