// The chip-card parser's page commands, one EMV step each.
#include <cstring>

#include "browser/parsers/builtin_parsers.h"
#include "browser/parsers/icc/icc_flow.h"

namespace {

// Only init_app fills the third slot, with a function that takes an async_res; the other commands
// leave it null.
card_parser_cmd icc_parser_cmds[] = {
    {"init", exec_icc_init, nullptr, 0, {}},
    {"reset", exec_icc_reset, nullptr, 0, {}},
    {"clean", exec_parser_clean, nullptr, 1, {}},
    {"risk_mgmt", exec_icc_risk_mgmt, nullptr, 0, {}},
    {"init_app", exec_icc_app_init, exec_icc_app_init_res, 0, {}},
    {"final_select", exec_icc_final_select, nullptr, 0, {}},
    {"get_cvm", exec_icc_cvm_get, nullptr, 0, {}},
    {"auth", exec_icc_auth, nullptr, 0, {}},
    {"verify", exec_icc_verify, nullptr, 0, {}},
    {"is_card_inserted", exec_icc_check_card, nullptr, 0, {}},
    {"wait_remove_card", exec_icc_remove_card, nullptr, 0, {}},
    {"cancel", exec_icc_cancel_transaction, nullptr, 0, {}},
    {"get_emv_data", exec_icc_get_emv_data, nullptr, 0, {}},
    {"set_emv_data", exec_icc_set_emv_data, nullptr, 0, {}},
};

// The match is exact and case-sensitive; a null or unknown name gives null. The result points into
// the static table, so the caller must not free it, and a change made through it stays for later
// lookups.
card_parser_cmd* icc_emv_getcmd(const char* name) {
  if (name == nullptr) return nullptr;
  for (card_parser_cmd& c : icc_parser_cmds)
    if (std::strcmp(c.command, name) == 0) return &c;
  return nullptr;
}

}  // namespace

const card_parser icc_emv_card_parser{"icc_emv", icc_emv_getcmd};
