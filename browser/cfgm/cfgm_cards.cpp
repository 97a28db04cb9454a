// The card objects: the magnetic-stripe and chip-card tables and the
// hot-card list of a service. Their documents go through the table pipeline;
// the records themselves are not read yet: any record, and any hot-card
// list, fails its document, so that nothing half-read is ever applied and
// the gateway is asked again once they are.
#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/cfgm/cfgm_files.h"
#include "browser/cfgm/cfgm_object.h"
#include "browser/cfgm/cfgm_table.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"

namespace {

// Record sizes of the table files.
constexpr uint32_t kIinRecord = 52;
constexpr uint32_t kTtlRecord = 78;
constexpr uint32_t kCardSchemeRecord = 28;
constexpr uint32_t kVerdictRecord = 8;
constexpr uint32_t kProviderRecord = 568;
constexpr uint32_t kApplicationRecord = 48;
constexpr uint32_t kRsaKeyRecord = 312;

int record_not_read(tml_parser_state*, void*) { return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT); }

// The IIN ranges, kept apart while read, are all given.
int no_ranges_kept(void*, uint32_t, uint16_t* count) {
  *count = 0;
  return 0;
}

constexpr cfgm_table_info kMagTables[] = {
    {record_not_read, no_ranges_kept, kIinRecord, cfgm_element_iins, "mit", "mib", 1},
    {record_not_read, nullptr, kTtlRecord, cfgm_element_ttls, "mtt", "mtb", 0},
    {record_not_read, nullptr, kCardSchemeRecord, cfgm_element_card_schemes, "mct", "mcb", 0},
    {record_not_read, nullptr, kVerdictRecord, cfgm_element_risk_management_verdicts, "mrt", "mrb", 0},
};
constexpr cfgm_table_object kMag{kMagTables, "mag", false, "mb"};

constexpr cfgm_table_info kIccTables[] = {
    {record_not_read, nullptr, kProviderRecord, cfgm_element_card_providers, "ict", "icb", 0},
    {record_not_read, nullptr, kApplicationRecord, cfgm_element_emv_card_applications, "iat", "iab", 0},
    {record_not_read, nullptr, kRsaKeyRecord, cfgm_element_rsa_keys, "ikt", "ikb", 0},
};
constexpr cfgm_table_object kIcc{kIccTables, "icc_emv", true, nullptr};

int parse_mag_card_configuration(tml_parser_state* ps) {
  return cfgm_parse_table_document(ps, g_mag_autoconfig, kMag);
}
int configure_mag() { return cfgm_configure_tables(g_mag_autoconfig, kMag); }
int clear_mag() { return cfgm_clear_tables(kMag); }
int remove_mag(const char* sid) { return cfgm_remove_tables(sid, kMag); }

int parse_icc_configuration(tml_parser_state* ps) {
  return cfgm_parse_table_document(ps, g_icc_autoconfig, kIcc);
}
int configure_icc() { return cfgm_configure_tables(g_icc_autoconfig, kIcc); }
int clear_icc() { return cfgm_clear_tables(kIcc); }
int remove_icc(const char* sid) { return cfgm_remove_tables(sid, kIcc); }

int parse_hcl_response(tml_parser_state*) { return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT); }
int clear_hcl() { return cfgm_remove_files(nullptr, {"hct"}); }
int remove_hlc(const char* sid) { return cfgm_remove_files(sid, {"hcb", "hct"}); }

}  // namespace

const std::span<const cfgm_table_info> cfgm_mag_tables{kMagTables};
const std::span<const cfgm_table_info> cfgm_icc_tables{kIccTables};

constinit const autoconfig_object g_mag_autoconfig{
    "cfgm.mag_id",          "cfgm.mag_ver",       0,
    "mag-card-configuration", cfgm_element_mag_card_configuration,
    cfgm_request_simple,    "mag.bxml",           parse_mag_card_configuration,
    configure_mag,          clear_mag,            remove_mag,
    cfgm_id_record{cfgm_cfg::mag, nullptr},       CFGM_SLOT_MAG};

constinit const autoconfig_object g_icc_autoconfig{
    "cfgm.icc_id",          "cfgm.icc_ver",       0,
    "iccemv-configuration", cfgm_element_iccemv_configuration,
    cfgm_request_simple,    "icc.bxml",           parse_icc_configuration,
    configure_icc,          clear_icc,            remove_icc,
    cfgm_id_record{cfgm_cfg::icc, nullptr},       CFGM_SLOT_ICC};

constinit const autoconfig_object g_hcl_autoconfig{
    "cfgm.hcl_id",          "cfgm.hcl_ver",       0,
    "hotcardlist-configuration", cfgm_element_hot_card_list_configuration,
    cfgm_request_simple,    "hcl.bxml",           parse_hcl_response,
    cfgm_nothing_to_do,     clear_hcl,            remove_hlc,
    cfgm_id_record{cfgm_cfg::hcl, nullptr},       CFGM_SLOT_HCL};
