// The card-table objects: the magnetic-stripe and chip-card tables of a
// service, through the table pipeline.
#include "browser/cfgm/cfgm_card_records.h"
#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/cfgm/cfgm_iin.h"
#include "browser/cfgm/cfgm_files.h"
#include "browser/cfgm/cfgm_object.h"
#include "browser/cfgm/cfgm_table.h"

namespace {

// IIN ranges are gathered apart from the table's records, so their row alone has a prepare
// function, which is handed a buffer, its capacity and a count to fill.
constexpr cfgm_table_info kMagTables[] = {
    {cfgm_parse_iin, cfgm_prepare_iins, CFGM_IIN_RECORD, cfgm_element_iins, "mit", "mib", 1},
    {cfgm_parse_ttl, nullptr, CFGM_TTL_RECORD, cfgm_element_ttls, "mtt", "mtb", 0},
    {cfgm_parse_card_scheme, nullptr, CFGM_CARD_SCHEME_RECORD, cfgm_element_card_schemes, "mct", "mcb", 0},
    {cfgm_parse_verdict, nullptr, CFGM_VERDICT_RECORD, cfgm_element_risk_management_verdicts, "mrt", "mrb", 0},
};
constexpr cfgm_table_object kMag{kMagTables, "mag", false, "mb"};

constexpr cfgm_table_info kIccTables[] = {
    {cfgm_parse_provider, nullptr, CFGM_PROVIDER_RECORD, cfgm_element_card_providers, "ict", "icb", 0},
    {cfgm_parse_application, nullptr, CFGM_APPLICATION_RECORD, cfgm_element_emv_card_applications, "iat", "iab", 0},
    {cfgm_parse_rsa_key, nullptr, CFGM_RSA_KEY_RECORD, cfgm_element_rsa_keys, "ikt", "ikb", 0},
};
// A chip-card document without an id is applied all the same.
constexpr cfgm_table_object kIcc{kIccTables, "icc_emv", true, nullptr, true};

int parse_mag_card_configuration(tml_parser_state* ps) {
  // Ranges left by an earlier document, even one that failed halfway, must not mix with those of
  // this one.
  cfgm_iins_clear();
  return cfgm_parse_table_document(ps, g_mag_autoconfig, kMag);
}
int configure_mag() { return cfgm_configure_tables(g_mag_autoconfig, kMag); }
// The gathered ranges live outside the tables, so they are dropped here as well.
int clear_mag() {
  cfgm_iins_clear();
  return cfgm_clear_tables(kMag);
}
int remove_mag(const char* sid) { return cfgm_remove_tables(sid, kMag); }

// Chip-card records go straight into their tables, so nothing has to be cleared before the parse.
int parse_icc_configuration(tml_parser_state* ps) {
  return cfgm_parse_table_document(ps, g_icc_autoconfig, kIcc);
}
int configure_icc() { return cfgm_configure_tables(g_icc_autoconfig, kIcc); }
int clear_icc() { return cfgm_clear_tables(kIcc); }
int remove_icc(const char* sid) { return cfgm_remove_tables(sid, kIcc); }


}  // namespace

// Views of the tables above for other sources; nothing is copied, and the arrays last as long as
// the program.
const std::span<const cfgm_table_info> cfgm_mag_tables{kMagTables};
const std::span<const cfgm_table_info> cfgm_icc_tables{kIccTables};

// The initialisers are positional and must follow the order of the structure's members. The
// handlers above name this object in turn, which is why they are wrappers without an object
// parameter.
constinit const autoconfig_object g_mag_autoconfig{
    "cfgm.mag_id",          "cfgm.mag_ver",       0,
    "mag-card-configuration", cfgm_element_mag_card_configuration,
    cfgm_request_simple,    "mag.bxml",           parse_mag_card_configuration,
    configure_mag,          clear_mag,            remove_mag,
    cfgm_id_record{cfgm_cfg::mag, nullptr},       CFGM_SLOT_MAG};

// Its id variables, file name, id record and slot all differ from those of the magnetic-card
// object, so that the two documents are tracked apart.
constinit const autoconfig_object g_icc_autoconfig{
    "cfgm.icc_id",          "cfgm.icc_ver",       0,
    "iccemv-configuration", cfgm_element_iccemv_configuration,
    cfgm_request_simple,    "icc.bxml",           parse_icc_configuration,
    configure_icc,          clear_icc,            remove_icc,
    cfgm_id_record{cfgm_cfg::icc, nullptr},       CFGM_SLOT_ICC};
