// The engine's system variables, as the embedded configuration declares
// them, for tests that power the browser on without that configuration.
#pragma once

#include <cstdint>

#include "varlib/varlib.h"

// 0, or the first failing declaration's or the commit's code.
inline int declare_engine_vars() {
  constexpr int kAll = 31;
  constexpr const char* kTexts[] = {"cvbr.prev_screen",    "cvbr.current_uri",   "terminal.password",
                                    "cvbr.run_on_startup", "cvbr.pin_on_reset",  "cvbr.post_id",
                                    "cvbr.log_id",         "cvbr.idle_hotkey",   "card.emv.app_list",
                                    "err.description",     "err.baddata_reason", "cvbr.msg.init"};
  constexpr const char* kInts[] = {"cvbr.exit_timeout", "err.check_crash", "err.code.low", "err.code.high"};
  for (const char* name : kTexts)
    if (const int rc =
            VarlibAddToScope(system_scope, name, TML_VAR_STRING, "", TML_VAR_STRING, kAll, 0, nullptr);
        rc < 0)
      return rc;
  const std::int32_t zero = 0;
  for (const char* name : kInts)
    if (const int rc =
            VarlibAddToScope(system_scope, name, TML_VAR_INT, &zero, TML_VAR_INT, kAll, 0, nullptr);
        rc < 0)
      return rc;
  // The clock, which the service manager's state check reads.
  if (const int rc = VarlibAddToScope(system_scope, "terminal.datetime", TML_VAR_DATE, nullptr, TML_VAR_DATE,
                                      kAll, 0, nullptr);
      rc < 0)
    return rc;
  const int rc = VarlibCommit(system_scope);
  return rc < 0 ? rc : 0;
}
