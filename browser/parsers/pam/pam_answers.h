// What the other application answered, checked whole before anything is
// written: the "pam" variable list and the plug-in's "301" reply.
#pragma once

#include <cstdint>
#include <span>

#include "varlib/varlib_types.h"

// Writes each variable of the variable-list message `answer` into the
// variable of its name in `scope`: 0; -33706 when the message does not parse
// to its end (nothing is written); -33704 when a variable cannot be written
// (those after it are not).
int pam_store_answer(tml_scope* scope, std::span<const std::uint8_t> answer);

// Checks the "301" reply (version "301", status 0, a count not above
// `num_out`, that many values) and casts its values as strings into the
// variables `out` names in `scope`: 0, or -33710 (nothing is written when the
// reply itself is refused).
int plugin_store_reply(std::span<const std::uint8_t> reply, int num_out, char** out, tml_scope* scope);
