#include "utils/common/common_globals.h"

uint32_t mainTaskID = 0;
int32_t offline_storage_size = 0;
