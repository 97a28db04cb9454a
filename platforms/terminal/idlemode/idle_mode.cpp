/*
 * Passes the idle flag on, folding every value but 1 into 0.
 */
#include "platforms/terminal/idlemode/idle_mode.h"

#include "platforms/simulator/simulation/api/psy.h"

int IdleModeSet(uint8_t state) {
  psyIdleNotify(state == 1 ? 1 : 0);
  return 0;
}
