// The platform's identifier of the calling task.
#pragma once

#include <cstdint>

// The platform's result, passed through: 0 on success.
int PsyTaskIdentThis(uint32_t* id);
