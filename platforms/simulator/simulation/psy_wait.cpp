// The peripheral result wait: the one blocking call in which the browser
// waits for any device, timer, PIN entry or inter-application message. It
// polls the simulated channels and sleeps between passes, so that the windows
// stay alive and their hooks can make a channel ready.
#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/simulator/simulation/api/com.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/api/mag.h"
#include "platforms/simulator/simulation/api/por.h"
#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/psy_timers.h"
#include "platforms/simulator/simulation/api/smc.h"
#include "platforms/simulator/simulation/api/ssa.h"

namespace {

constexpr int kPassTicks = 10;
constexpr std::uint32_t kAnyEvent = 0xFFFFFFFF;

// One pass over the selected sources, in a fixed order; every check runs,
// so all sources ready in the same pass are reported together.
std::uint32_t poll_sources(std::uint32_t peripheralIds, std::uint32_t flags) {
  std::uint32_t result = 0;
  if (peripheralIds & HMI_WAIT) {
    for (std::uint32_t handle = 0; handle < HMI_HANDLE_COUNT; ++handle)
      if (hmiResultCheck(handle) == 0) result |= HMI_WAIT;
  }
  if ((peripheralIds & MAG_WAIT) && magResultCheck(1) == 0) result |= MAG_WAIT;
  if ((peripheralIds & POR_WAIT) && porResultCheck(1, kAnyEvent) == 0) result |= POR_WAIT;
  if (peripheralIds & SMC_WAIT) {
    const bool removal = smcResultCheck(1, 0) == 0;
    const bool insertion_or_command = smcResultCheck(1, 1) == 0;
    if (removal || insertion_or_command) result |= SMC_WAIT;
  }
  if (flags & PSY_WAIT_ON_EVENT) {
    if (ssaSecResultCheck(0) == 0) result |= PSY_EVENT_RECEIVED | SSA_WAIT;
    result |= zuk::sim::fire_due_timers();
  }
  if ((flags & PSY_WAIT_ON_AM) && amgCheckQueue(0) == 0) result |= PSY_AM_RECEIVED;
  if ((peripheralIds & COM_WAIT) && comResultCheck(g_com_handle, kAnyEvent) == 0) result |= COM_WAIT;
  return result;
}

}  // namespace

std::uint32_t psyPeripheralResultWait(std::uint32_t peripheralIds, std::uint32_t timeOut, std::uint32_t flags) {
  auto left = static_cast<std::int32_t>(timeOut);
  for (;;) {
    sim_process_events();
    const std::uint32_t result = poll_sources(peripheralIds, flags);
    if (result != 0) return result;

    int slept = 0;
    if (timeOut == PSY_INFINITE_TIMEOUT) {
      slept = sim_sleep(kPassTicks);
    } else {
      if (left <= 0) return PSY_WAIT_RUNNING;
      slept = sim_sleep(kPassTicks);
      left -= slept;
    }
    // Timers run only while somebody waits here.
    zuk::sim::count_down_timers(slept);
  }
}
