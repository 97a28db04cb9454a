// The renderer's error handler and the engine's view of the last error.
#pragma once

// Records `code` as the last renderer error and traces it (a transparent
// code by its text alone) with the open address, the failed resource, the
// last constructed class and the platform code; then clears those three.
// Returns `code`.
int rnm_error_handler(int code);

// The last recorded renderer error, kept until the next screen opening.
int RnmErrno();

#include "utils/tracelog/tracelog.h"

// The trace of a failure passed up unchanged.
#define RNM_TRACE_FAIL() TRACE(RNM, "Error on %s:%d in %s", __FILE__, __LINE__, __func__)
