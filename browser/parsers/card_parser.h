// Card parsers by name ("mag", "icc_emv", ...) and their commands, and the
// chain of commands a card screen builds, runs and finalises with the
// result of its wait.
#pragma once

#include <cstdint>

#include "platforms/terminal/async/async_per.h"
#include "utils/common/list.h"

// An unknown parser or command.
inline constexpr int PARSER_ERR_COMMAND = -32759;

// One command of a parser. A command is a static object: it stands in one
// chain at a time.
struct card_parser_cmd {
  const char* command;
  // ORs into *mask the channel types its result needs; 0 to go on, non-zero
  // (an error code or a positive stop value) to stop the chain. May be null.
  int (*do_parser)(int timeout, uint32_t* mask);
  // Takes the result of the wait. May be null.
  int (*parse_result)(async_res* result);
  // Run before every other command of its chain.
  unsigned blocker : 1;
  list_head list;
};

struct card_parser {
  const char* name;
  // The command of that exact name, or null.
  card_parser_cmd* (*getcmd)(const char* command);
};

// Appends the command `param` of the parser `name` to the chain `list`: 0,
// or -32759 when no parser of that name has it. A command already in the
// chain stays where it is.
int exec_parser_construct(const char* name, const char* param, list_head* list);
// Sets *mask to 0, then runs the chain's blockers and then its other
// commands, in chain order: the first non-zero answer, else 0.
int exec_parser(list_head* list, int timeout, uint32_t* mask);
// Hands the result to every command of the chain that takes one, in chain
// order: the first non-zero answer, else 0.
int exec_parser_finalize(list_head* list, async_res* result);
// Runs the command `param` of the parser `name` once, outside any chain:
// its answer (the mask it asks for is dropped), or -32759 when unknown.
int do_single_parser(const char* name, const char* param, int timeout);
// The "clean" command every parser shares: resets the card variables.
int exec_parser_clean(int timeout, uint32_t* mask);
