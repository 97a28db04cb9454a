// Global records that many modules read: the system scope, the main task,
// the room for stored offline posts and the secured-mode test. The terminal's
// model description lives in the platform layer (terminfo/terminal_info.h).
#pragma once

#include <cstdint>

struct tml_scope;

// The scope of the browser's own settings (cvbr.*, terminal.*, err.*,
// cvgw.*); set by the variable store when it starts, null before.
extern tml_scope* system_scope;

// The platform task identifier of the browser's main task, recorded at
// power-on; only that task may trace.
extern uint32_t mainTaskID;

// Room granted to stored offline posts.
extern int32_t offline_storage_size;

// The terminal never runs in secured mode here, so every branch that depends
// on it takes its unsecured side.
constexpr int terminal_is_secured() {
  return 0;
}
