// Error texts, the first error of an operation, error descriptors and the
// error-in-pointer test.
#pragma once

#include <cstdint>

// The first error recorded since the last reset; 0 when none. The engine
// copies it into err.code.low when it reports an error and then clears it.
extern int32_t cvbr_error_code;

// The message of a code: "OK" for 0, the text of the first module table that
// holds it, else "Unknown error: <code>". The unknown-code text lives in one
// shared buffer, valid until the next lookup of an unknown code.
const char* cvbr_strerror(int err);

// As cvbr_strerror, and keeps the bookkeeping: a non-zero code becomes
// cvbr_error_code unless an earlier error is kept; 0 resets it and has the
// err.* variables rewritten. Used where an error first arises, as
// tracelog_cv_post(2, module, cvbr_errlow(code)).
const char* cvbr_errlow(int err);

// Writes the err.* variables of a reset ("OK", empty, 0, 0). The variable
// store installs it when it starts; until then a reset writes nothing.
using err_vars_reset_fn = void (*)();

// Installs `fn` (nullptr removes it) and returns the previous one.
err_vars_reset_fn cvbr_set_err_vars_reset(err_vars_reset_fn fn);

// Where an error was raised, for log_error.
struct err_descr {
  int32_t code;           // the module's code
  const char* file;       // source file name
  int32_t line;           // source line
  int32_t platform_code;  // the platform error number behind it, 0 when none
};

// Sets all four fields to 0.
void err_reset(err_descr* descr);

// 1 when the pointer carries an error code (-34999 .. -1) instead of an
// address, else 0. New code returns zuk::Result instead.
long IS_ERR(const void* ptr);
