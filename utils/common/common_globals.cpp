/*
 * Holds the main task identifier and the offline post room, with a reset routine that returns both
 * to 0.
 */
#include "utils/common/common_globals.h"

#include "utils/common/module_state.h"

uint32_t mainTaskID = 0;
int32_t offline_storage_size = 0;

namespace {

const zuk::StateReset reset_common_globals{"common_globals", [] {
                                             mainTaskID = 0;
                                             offline_storage_size = 0;
                                           }};

}  // namespace
