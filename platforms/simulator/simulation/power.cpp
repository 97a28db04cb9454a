// Power and battery channels: a battery that empties linearly in ten
// minutes from porInit.
#include <cstring>
#include <string_view>

#include "platforms/simulator/simulation/api/por.h"
#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "utils/common/module_state.h"

namespace {

constexpr psyTime_t kBatteryLife = 60000;  // hundredths of a second
constexpr std::uint32_t kMainHandle = 1;
constexpr std::uint32_t kAuxHandle = 2;

struct PowerState {
  int open = 0;
  int open_aux = 0;
  psyTime_t start = 0;  // the moment of a full battery; the epoch until porInit

  void reset() { *this = PowerState{}; }
};

PowerState power;
psyTime_t (*battery_clock)() = nullptr;  // a test's clock instead of psyTimeGet

const zuk::StateReset reset_power{"power", [] {
                                    power.reset();
                                    battery_clock = nullptr;
                                  }};

// Gives false only when psyTimeGet fails; a test's clock cannot fail.
bool time_now(psyTime_t& now) {
  if (battery_clock != nullptr) {
    now = battery_clock();
    return true;
  }
  return psyTimeGet(&now) == 0;
}

// Tells an unknown handle (ERR_INVALID_HANDLE) from a known channel that is closed (ERR_NOT_OPEN).
// The other calls use it as their gate.
std::int16_t check_channel(std::uint32_t handle) {
  if (handle != kMainHandle && handle != kAuxHandle) return ERR_INVALID_HANDLE;
  const int open = handle == kMainHandle ? power.open : power.open_aux;
  return open ? 0 : ERR_NOT_OPEN;
}

// Time since a full battery; a clock set back before porInit counts as none.
psyTime_t elapsed() {
  psyTime_t now = 0;
  // An unreadable clock counts as just past the battery's life, so the callers report an empty
  // battery instead of an error.
  if (!time_now(now)) return kBatteryLife + 1;
  return now > power.start ? now - power.start : 0;
}

// The division rounds down before the subtraction, so the percentage rounds up: 15000 used gives
// 75, and 59999 gives 100 - 99 = 1. At exactly 60000 the formula itself gives 0; beyond that the
// early case keeps the result from going below zero.
std::uint8_t capacity(psyTime_t used) {
  return used > kBatteryLife ? 0 : static_cast<std::uint8_t>(100 - used * 100 / kBatteryLife);
}

}  // namespace

std::int16_t porInit() {
  psyTime_t now = 0;
  // On a failing clock the previous start stays in force.
  if (!time_now(now)) return ERR_INTERNAL;
  power.start = now;
  return 0;
}

std::int16_t porOpen(const char* channelName, std::uint32_t* handle) {
  if (channelName == nullptr || handle == nullptr) return ERR_SYS_RESOURCE_PB;
  const std::string_view name(channelName);
  if (name == "DEFAULT" || name == "MAIN") {
    if (power.open) return ERR_CONFLICT;
    power.open = 1;
    *handle = kMainHandle;
    return 0;
  }
  if (name == "AUXILIARY") {
    // The auxiliary channel can be opened only while the main one is open. porClose does not
    // enforce the reverse: closing the main channel leaves the auxiliary one as it is.
    if (!power.open) return POR_ERR_MAIN_NOT_OPEN;
    if (power.open_aux) return ERR_CONFLICT;
    power.open_aux = 1;
    *handle = kAuxHandle;
    return 0;
  }
  return ERR_UNKNOWN_CHANNEL;
}

std::int16_t porClose(std::uint32_t handle) {
  if (const std::int16_t rc = check_channel(handle); rc != 0) return rc;
  (handle == kMainHandle ? power.open : power.open_aux) = 0;
  return 0;
}

std::int16_t porResultCheck(std::uint32_t handle, std::uint32_t) { return check_channel(handle); }

// Nothing is started or stored: the status is worked out from the clock when it is fetched, so an
// open channel is ready at once.
std::int16_t porDetectBatteryStatusChangeReq(std::uint32_t handle, batteryStatus_t*) { return check_channel(handle); }

std::int16_t porResultGet(std::uint32_t handle, std::uint32_t, batteryStatus_t* status) {
  if (const std::int16_t rc = check_channel(handle); rc != 0) return rc;
  if (status == nullptr) return ERR_SYS_RESOURCE_PB;
  *status = batteryStatus_t{};
  // Only the capacity is worked out; the other fields keep the values of a fresh batteryStatus_t.
  status->capacityPercent = capacity(elapsed());
  return 0;
}

std::int16_t porReceiveBatteryStatusWait(std::uint32_t handle, batteryStatus_t* status) {
  // Unlike porResultGet, this gives ERR_INVALID_HANDLE for a closed channel as well.
  if (check_channel(handle) != 0) return ERR_INVALID_HANDLE;
  if (status == nullptr) return ERR_SYS_RESOURCE_PB;
  const psyTime_t used = elapsed();
  // The clock is read once, so that the alarm and the percentage agree. The alarm needs more than
  // 60000: at exactly that time the capacity is 0 but the voltage is still reported over the
  // threshold.
  const bool empty = used > kBatteryLife;
  status->voltageLevel = empty ? POR_BATTERY_VOLTAGE_UNDER_THRESHOLD : POR_BATTERY_VOLTAGE_OVER_THRESHOLD;
  status->lowBatAlarm = empty ? POR_BATTERY_LOW_ALARM : POR_BATTERY_NO_ALARM;
  status->capacityPercent = capacity(used);
  status->packError = POR_BPACK_STATUS_OK;
  status->termDocked = POR_TERMINAL_UNDOCKED;
  status->batteryState = POR_BATTERY_PACK_NO_CHARGE;
  status->dataStatus = POR_DATA_STATUS_READY;
  return 0;
}

std::int16_t porCancel(std::uint32_t handle, std::uint32_t event) {
  // The event is checked before the handle, so a wrong event on a closed channel gives
  // ERR_INVALID_EVENT.
  if (event != POR_ALL_EVENTS) return ERR_INVALID_EVENT;
  return check_channel(handle);
}

namespace zuk::sim::test_hooks {

// Null goes back to psyTimeGet. The start moment is not adjusted, so porInit has to run again to
// count from the new clock.
void por_set_clock(psyTime_t (*now)()) { battery_clock = now; }

}  // namespace zuk::sim::test_hooks
