// Installs the registry's entries for the layers below it.
#include "browser/parsers/parsers_power.h"

#include "browser/cfgm/cfgm_card_parser.h"
#include "browser/parsers/card_parser.h"
#include "browser/parsers/card_vars.h"
#include "browser/parsers/img/img_entries.h"
#include "browser/parsers/plugin_status.h"
#include "browser/rnm/rnm_plugin.h"
#include "varlib/card_data.h"

// Passes functions of this layer to entries that cfgm, rnm and varlib declare, so those layers can
// call upwards through the entries without depending on the parsers' own headers.
void parsers_power_on() {
  cfgm_do_single_parser.install(do_single_parser);
  plugin_started_entry.install(IsPluginStarted);
  img_parser_install_entries();
  varlib_card_data_var.install(card_data_var);
}
