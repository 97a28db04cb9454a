// User logs of a service's variable scope: the store loads a service's log
// declarations when it opens its scope and destroys its logs with it.
#pragma once

struct tml_scope;

// Loads the log declarations saved in the scope's variable "USER_LOG_CFG";
// 0 when it has none. 0 or a negative logger code.
int ulog_load_scope(tml_scope* scope);

// Removes the log files of the service `uri` and forgets its declarations.
// 0 or a negative logger code.
int destroy_ulogs(const char* uri);
