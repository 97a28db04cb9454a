// Writes an error descriptor to the trace and the system log.
#pragma once

#include "utils/common/errors.h"
#include "utils/tracelog/tracelog.h"

// Posts, with severity 2 under `module`, the descriptor's message (which also
// becomes the operation's first error), the platform number behind it (else
// its code), the source file name without its directories and the line.
void log_error(const err_descr* descr, trace_module_list module);
