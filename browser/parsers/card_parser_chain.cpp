// The registry of card parsers and the command chains over it.
#include <cstring>
#include <vector>

#include "browser/parsers/builtin_parsers.h"
#include "browser/parsers/card_parser.h"
#include "browser/parsers/card_parser_test_registry.h"
#include "utils/common/module_state.h"

namespace {

// Lookups try these first, so a parser registered under a built-in name can add commands but
// cannot replace one that the built-in already answers.
constexpr const card_parser* builtin_parsers[] = {&mag_card_parser, &icc_emv_card_parser, &img_card_parser,
                                                   &pam_card_parser};

// Parsers that tests register, searched after the built-in ones.
std::vector<const card_parser*>& registry() {
  // A function-local static is built on first use, so a registration or a reset that runs early,
  // during static initialisation, still finds a constructed vector.
  static std::vector<const card_parser*> parsers;
  return parsers;
}

const zuk::StateReset reset_card_parsers{"card_parsers", [] { registry().clear(); }};

card_parser_cmd* command_of_parser(const card_parser* p, const char* name, const char* param) {
  return std::strcmp(p->name, name) == 0 ? p->getcmd(param) : nullptr;
}

// A parser of the right name that lacks the command does not end the search: its null sends the
// loop on to later parsers of the same name. A null name or param finds nothing and never reaches
// strcmp.
card_parser_cmd* find_command(const char* name, const char* param) {
  if (name == nullptr || param == nullptr) return nullptr;
  for (const card_parser* p : builtin_parsers)
    if (card_parser_cmd* cmd = command_of_parser(p, name, param)) return cmd;
  for (const card_parser* p : registry())
    if (card_parser_cmd* cmd = command_of_parser(p, name, param)) return cmd;
  return nullptr;
}

// Valid only for a node embedded in a card_parser_cmd. The chain's head is a bare list_head, which
// is why the loops stop before converting it.
card_parser_cmd* command_of(list_head* node) {
  return ZUK_CONTAINER_OF(node, card_parser_cmd, list);
}

// The list is circular, so the walk ends on coming back to the head; an empty chain is a head that
// points to itself.
bool in_chain(const list_head* list, const list_head* node) {
  for (const list_head* at = list->next; at != list; at = at->next)
    if (at == node) return true;
  return false;
}

// One pass over the commands whose blocker bit is `blockers`.
int run_pass(list_head* list, unsigned blockers, int timeout, uint32_t* mask) {
  // The next node is read after the command has run, so a do_parser must leave its own node
  // linked.
  for (list_head* at = list->next; at != list; at = at->next) {
    card_parser_cmd* cmd = command_of(at);
    // blocker is a one-bit unsigned field, so it compares exactly with the 0 or 1 of the pass.
    if (cmd->blocker != blockers || cmd->do_parser == nullptr) continue;
    if (const int rc = cmd->do_parser(timeout, mask); rc != 0) return rc;
  }
  return 0;
}

}  // namespace

void card_parser_register(const card_parser* parser) {
  if (parser != nullptr) registry().push_back(parser);
}

int exec_parser_construct(const char* name, const char* param, list_head* list) {
  card_parser_cmd* cmd = find_command(name, param);
  // Both failures leave the chain as it was, so a caller can go on with the commands already
  // added.
  if (cmd == nullptr || list == nullptr) return PARSER_ERR_COMMAND;
  // Linked twice, the node would close the chain on itself: a page that
  // names a command twice runs it once.
  if (!in_chain(list, &cmd->list)) list_add_tail(&cmd->list, list);
  return 0;
}

int exec_parser(list_head* list, int timeout, uint32_t* mask) {
  *mask = 0;
  // A blocker that stops the chain keeps the ordinary commands from running at all; *mask then
  // holds just the bits gathered so far.
  if (const int rc = run_pass(list, 1, timeout, mask); rc != 0) return rc;
  return run_pass(list, 0, timeout, mask);
}

int exec_parser_finalize(list_head* list, async_res* result) {
  for (list_head* at = list->next; at != list; at = at->next) {
    card_parser_cmd* cmd = command_of(at);
    if (cmd->parse_result == nullptr) continue;
    if (const int rc = cmd->parse_result(result); rc != 0) return rc;
  }
  return 0;
}

int do_single_parser(const char* name, const char* param, int timeout) {
  card_parser_cmd* cmd = find_command(name, param);
  if (cmd == nullptr) return PARSER_ERR_COMMAND;
  if (cmd->do_parser == nullptr) return 0;
  uint32_t mask = 0;
  return cmd->do_parser(timeout, &mask);
}
