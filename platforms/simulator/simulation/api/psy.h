// System services of the terminal platform (psy*): clock and ticks, the
// peripheral result wait, software timers, digests and CRC, static
// configuration, process and task identity.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

// Ticks are 10 ms; timer delays, wait time-outs and sleeps count them.
inline constexpr std::uint32_t SYS_TIME_SECOND = 100;

// Hundredths of a second.
using psyTime_t = std::uint64_t;
using psyPid_t = std::uint8_t;

// Device channels of psyPeripheralResultWait, in its argument and result.
inline constexpr std::uint32_t HMI_WAIT = 0x4;
inline constexpr std::uint32_t MAG_WAIT = 0x10;
inline constexpr std::uint32_t SMC_WAIT = 0x20;
inline constexpr std::uint32_t COM_WAIT = 0x40;
inline constexpr std::uint32_t IMAGER_WAIT = COM_WAIT;
inline constexpr std::uint32_t POR_WAIT = 0x100;
inline constexpr std::uint32_t SSA_WAIT = 0x200;

// Status bits of the result. Timer event bits overlap the device bits and
// come with PSY_EVENT_RECEIVED.
inline constexpr std::uint32_t PSY_EVENT_RECEIVED = 0x1000000;
inline constexpr std::uint32_t PSY_WAIT_RUNNING = 0x2000000;  // time-out, returned alone
inline constexpr std::uint32_t PSY_AM_RECEIVED = 0x4000000;

// Flags of the wait: also PIN entry and the timers; also the
// inter-application queue.
inline constexpr std::uint32_t PSY_WAIT_ON_EVENT = 0x1;
inline constexpr std::uint32_t PSY_WAIT_ON_AM = 0x2;
inline constexpr std::uint32_t PSY_INFINITE_TIMEOUT = 0xFFFFFFFF;

// Event bits of the timers, one timer each.
inline constexpr std::uint32_t EVENT_0 = 0x1;
inline constexpr std::uint32_t EVENT_1 = 0x2;
inline constexpr std::uint32_t EVENT_2 = 0x4;
inline constexpr std::uint32_t EVENT_3 = 0x8;
inline constexpr std::uint32_t EVENT_4 = 0x10;
inline constexpr std::uint32_t EVENT_5 = 0x20;
inline constexpr std::uint32_t EVENT_6 = 0x40;
inline constexpr std::uint32_t EVENT_7 = 0x80;

inline constexpr std::int16_t PSY_ERR_EVENT_BITS_FORBIDDEN = -4106;
inline constexpr std::int16_t PSY_TIME_ERR_DATE_UPDATE_FAILED = -4318;

inline constexpr std::size_t PSY_SHA_DIGEST_SIZE = 20;

// Static configuration items of psyCfgIdentify and their exact lengths.
enum psyStaticConfig_t : std::uint32_t {
  PSY_PROGRAM_NAME = 0,
  PSY_VERSION = 1,
  PSY_MANUFACTURING_CONTROLS = 7,
  PSY_PRK_NAME = 10,
};
inline constexpr std::uint16_t PSY_HARD_CONFIG_SIZE = 12;
inline constexpr std::uint16_t PSY_VERSION_SIZE = 4;

// The manufacturing controls as psyCfgIdentify writes them: zero-terminated
// texts, then the 4-byte date. Only bytes, so no padding.
struct psyManufacturingControls_t {
  char terminalManufacturerId[7];
  char terminalSerialNb[13];
  char terminalReferenceId[17];
  char terminalManufacturingDate[4];
};
static_assert(sizeof(psyManufacturingControls_t) == 41);
static_assert(offsetof(psyManufacturingControls_t, terminalSerialNb) == 7);
static_assert(offsetof(psyManufacturingControls_t, terminalReferenceId) == 20);
static_assert(offsetof(psyManufacturingControls_t, terminalManufacturingDate) == 37);

// Waits for a result of the selected channels (peripheralIds: *_WAIT bits,
// flags: PSY_WAIT_ON_*) for timeOut ticks or PSY_INFINITE_TIMEOUT; returns
// the bits of every source found ready in the same pass, or
// PSY_WAIT_RUNNING alone when the time ran out.
std::uint32_t psyPeripheralResultWait(std::uint32_t peripheralIds, std::uint32_t timeOut, std::uint32_t flags);

// Hundredths of a second since the first call, which returns 0.
std::uint32_t psyGetTicks();
// Local time in hundredths of a second since 1970-01-01.
std::int16_t psyTimeGet(psyTime_t* timer);
// Local date year<<16 | month<<8 | day, time hour<<16 | minute<<8 | second.
std::int16_t psyDateTimeGet(std::uint32_t* systemDate, std::uint32_t* systemTime);
std::int16_t psyGMTimeGet(std::uint32_t* SecsSince01011970);
// Does not set the clock: records the request in "datetime.txt".
std::int16_t psyDateTimeForcedUpdate(std::uint32_t date, std::uint32_t time);

// Sleeps delay ticks while the windows stay alive.
std::int16_t psyTimerWakeAfter(std::uint32_t delay);
// Timers: the lowest set bit of eventBits (bits 0..7) picks the timer,
// whose identifier (1..8) goes to timerId.
std::int16_t psyTimerEventAfter(std::uint32_t delay, std::uint32_t eventBits, std::uint32_t* timerId);
std::int16_t psyTimerEventEvery(std::uint32_t delay, std::uint32_t eventBits, std::uint32_t* timerId);
std::int16_t psyTimerCancel(std::uint32_t timerId);

// CRC-16, polynomial 0x1021, most significant bit first; crcTable must be null.
std::int16_t psyCryCrcCalculate(const void* dataInPtr, std::uint32_t dataInLength, std::uint16_t initialValue,
                                const std::uint16_t* crcTable, std::uint16_t* dataOutPtr);
// One shared SHA-1 context; the one-shot digest uses it too.
std::int16_t psyCryShaChainInit();
std::int16_t psyCryShaChainCalculate(const void* dataInPtr, std::uint32_t dataInLength);
std::int16_t psyCryShaChainResult(void* dataOutPtr);
std::int16_t psyCryShaCalculate(const void* dataInPtr, std::uint32_t dataInLength, void* dataOutPtr);
std::int16_t psyCryRndNextRandom(std::uint32_t* rnd);

std::int16_t psyCfgIdentify(psyStaticConfig_t type, std::uint16_t length, void* pBuffer);
// applicationName holds 13 bytes.
std::int16_t psyPhysicalAppNameGet(char* applicationName);
std::int16_t psyPidGet(psyPid_t* pid);
std::int16_t psyTaskIdentThis(std::uint32_t* taskId);

std::int16_t psyEventReceive(std::uint32_t event, std::uint32_t mode, std::uint32_t timeout, std::uint32_t* received);
std::int16_t psyEventSend(std::uint32_t task, std::uint32_t event);
std::int16_t psyIdleNotify(std::uint32_t flag);
