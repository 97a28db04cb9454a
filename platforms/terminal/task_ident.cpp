/*
 * Hands the caller's pointer straight to the platform's own task query.
 */
#include "platforms/terminal/task_ident.h"

#include "platforms/simulator/simulation/api/psy.h"

int PsyTaskIdentThis(uint32_t* id) {
  return psyTaskIdentThis(id);
}
