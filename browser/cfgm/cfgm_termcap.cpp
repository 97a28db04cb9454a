// The capabilities object: the gateway learns what the terminal is; nothing
// of its answer is applied.
#include "browser/cfgm/cfgm_termcap.h"

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/cfgm/cfgm_object.h"

// The capabilities document is not built yet: nothing is queued.
int send_terminal_capabilities_request() { return 0; }

// Nor is its request element: nothing is written.
int termcap_cfgm_request_simple(const autoconfig_object*, uint8_t**, uint8_t*) { return 0; }

namespace {

int termcap_parse(tml_parser_state*) { return 0; }

}  // namespace

constinit const autoconfig_object g_terminal_capabilities_autoconfig{
    "cfgm.termcap_id",   "cfgm.termcap_ver",  0,
    "terminal-capabilities-configuration",    cfgm_element_term_capa,
    termcap_cfgm_request_simple,              "termcap.bxml",
    termcap_parse,       cfgm_nothing_to_do,  cfgm_nothing_to_do,
    cfgm_nothing_stored, std::nullopt,        CFGM_SLOT_TERMCAP};
