// Power and battery channels (por*): the main channel ("DEFAULT" or "MAIN")
// is handle 1, the auxiliary one ("AUXILIARY"), which needs it, handle 2.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

inline constexpr std::int16_t POR_ERR_MAIN_NOT_OPEN = -6151;
inline constexpr std::uint32_t POR_ALL_EVENTS = 0xFFFFFFFF;

enum voltageLevel_t : std::uint32_t { POR_BATTERY_VOLTAGE_UNDER_THRESHOLD = 0, POR_BATTERY_VOLTAGE_OVER_THRESHOLD = 1 };
enum termDocked_t : std::uint32_t { POR_TERMINAL_UNDOCKED = 0, POR_TERMINAL_DOCKED = 1 };
enum batteryLowAlarm_t : std::uint32_t { POR_BATTERY_NO_ALARM = 0, POR_BATTERY_LOW_ALARM = 1 };
enum batteryPackErrorStatus_t : std::uint32_t { POR_BPACK_STATUS_OK = 0, POR_BPACK_UNKNOWN = 3 };
enum batteryState_t : std::uint32_t { POR_BATTERY_PACK_NO_CHARGE = 0, POR_BATTERY_PACK_STARTING_CHARGE = 3 };
enum dataStatus_t : std::uint32_t { POR_DATA_STATUS_FREE = 0, POR_DATA_STATUS_BUSY = 1, POR_DATA_STATUS_READY = 2 };

struct batteryStatus_t {
  voltageLevel_t voltageLevel;
  termDocked_t termDocked;
  batteryLowAlarm_t lowBatAlarm;
  batteryPackErrorStatus_t packError;
  batteryState_t batteryState;
  std::uint8_t capacityPercent;
  std::uint8_t batteryVoltage;
  std::uint8_t contactVoltage;
  std::uint8_t printerVoltage;
  std::uint8_t temperature;
  dataStatus_t dataStatus;
};
static_assert(sizeof(batteryStatus_t) == 32);

// The battery is full now and empty 60000 hundredths of a second later.
std::int16_t porInit();
std::int16_t porOpen(const char* channelName, std::uint32_t* handle);
std::int16_t porClose(std::uint32_t handle);
// 0 when the channel has a result for the event (0xFFFFFFFF: any), or an
// error; an open channel always has one.
std::int16_t porResultCheck(std::uint32_t handle, std::uint32_t event);
std::int16_t porDetectBatteryStatusChangeReq(std::uint32_t handle, batteryStatus_t* status);
// Only the capacity, everything else zero.
std::int16_t porResultGet(std::uint32_t handle, std::uint32_t event, batteryStatus_t* status);
// The whole status at once.
std::int16_t porReceiveBatteryStatusWait(std::uint32_t handle, batteryStatus_t* status);
std::int16_t porCancel(std::uint32_t handle, std::uint32_t event);
