#include "utils/common/errors.h"

#include <cstdint>
#include <cstdio>

#include "utils/common/entry.h"
#include "utils/common/err_registry.h"
#include "utils/common/module_state.h"

int32_t cvbr_error_code = 0;

namespace {

char unknown_text[64];

// Before the store runs there are no err.* variables to rewrite.
zuk::Entry<void()> err_vars_reset{"err_vars_reset", [] {}, zuk::EntryNeed::required};

const zuk::StateReset reset_errors{"errors", [] {
                                     cvbr_error_code = 0;
                                     unknown_text[0] = '\0';
                                   }};

}  // namespace

const char* cvbr_strerror(int err) {
  if (err == 0) return "OK";
  if (const char* text = err_find(err_tables(), err)) return text;
  std::snprintf(unknown_text, sizeof unknown_text, "Unknown error: %d", err);
  return unknown_text;
}

const char* cvbr_errlow(int err) {
  if (err == 0) {
    err_vars_reset();
    // Cleared after the writes: a failing write that records its own error
    // must not survive the reset.
    cvbr_error_code = 0;
  } else if (cvbr_error_code == 0) {
    cvbr_error_code = err;
  }
  return cvbr_strerror(err);
}

err_vars_reset_fn cvbr_set_err_vars_reset(err_vars_reset_fn fn) { return err_vars_reset.install(fn); }

void err_reset(err_descr* descr) {
  if (descr == nullptr) return;
  *descr = err_descr{0, nullptr, 0, 0};
}

long IS_ERR(const void* ptr) {
  // The whole pointer is compared, not its low 32 bits: on a 64-bit host an
  // address may well end in 0xFFFFxxxx.
  const auto value = reinterpret_cast<intptr_t>(ptr);
  return value >= -34999 && value <= -1 ? 1 : 0;
}
