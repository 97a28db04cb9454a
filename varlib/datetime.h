// Date checks of the store.
#pragma once

#include "varlib/varlib_types.h"

// 0, or the code of the first failing check: month (-33116), day (-33117),
// hours (-33118), minutes (-33119), seconds (-33120), milliseconds (-33121),
// zone (-33123), 24:00:00 exceeded (-33122). The empty date is valid.
int ValidateDatetime(const tml_datetime* dt);
