// The reply of a called interface or plug-in: its parameters stored into the
// variables of the return values whose ids they name.
#pragma once

#include <cstddef>
#include <span>

#include "browser/rnm/rnm_scrprops.h"

struct tml_scope;

// Reads the reply's header, then as many parameters as it announces; each
// parameter whose name is a return value's id (same length and bytes) is
// cast as a string into that return value's variable of `scope`, the others
// are skipped. 0; -32651 for a malformed header or parameter (one the header
// announces but the reply lacks included); -32610 when a variable cannot
// take its value; -32640 when memory fails.
int call_store_reply(const char* reply, std::size_t size, std::span<const CallRetval> retvals, tml_scope* scope);
