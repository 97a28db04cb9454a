// The user logs as the store reaches them: a service's log declarations are
// loaded with its scope and destroyed with it. The logger lies above the
// store (it records variables and registers pages' declarations through the
// compiler), so it installs these entries at power-on (log_init); before
// that no service has logs: nothing is loaded or destroyed.
#pragma once

#include "utils/common/entry.h"

struct tml_scope;

// ulog_load_scope(scope): 0 or a negative logger code.
extern zuk::Entry<int(tml_scope* scope)> varlib_ulog_load_scope;
// destroy_ulogs(uri): 0 or a negative logger code.
extern zuk::Entry<int(const char* uri)> varlib_destroy_ulogs;
