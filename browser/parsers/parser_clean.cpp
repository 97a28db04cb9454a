// The shared "clean": every card variable back to its value before a card
// is read, in a fixed order; the first failed write stops it.
#include <array>
#include <cstdint>

#include "browser/parsers/card_parser.h"
#include "browser/parsers/card_vars.h"

namespace {

enum class kind : uint8_t { text, integer, opaque, none };

struct clean_row {
  const char* name;
  kind type;
  const char* text;
  int32_t number;
};

constexpr std::array<clean_row, 64> clean_rows{{
    {"card.parser.type", kind::text, "", 0},
    {"card.parser.cvm", kind::text, "", 0},
    {"card.parser.cvr", kind::text, "failed", 0},
    {"card.emv.signature", kind::integer, "", 0},
    {"card.cardholder_name", kind::text, "", 0},
    {"card.scheme", kind::text, "", 0},
    {"card.mag.ttl_name", kind::text, "", 0},
    {"card.emv.blocked_app_list", kind::text, "", 0},
    {"card.emv.apdu_list", kind::text, "", 0},
    {"card.emv.appli_pref_name", kind::text, "", 0},
    {"card.emv.icti_list", kind::text, "", 0},
    {"card.emv.icti", kind::text, "", 0},
    {"card.emv.selected_app", kind::text, "", 0},
    {"card.emv.app_list", kind::text, "", 0},
    {"card.emv.selected_aid", kind::text, "", 0},
    {"card.emv.lang_pref", kind::text, "", 0},
    {"card.emv.issuer_country_code", kind::integer, "", 0},
    {"card.emv.aid_list", kind::text, "", 0},
    {"payment.emv.issuer_script1", kind::opaque, "", 0},
    {"payment.emv.issuer_script2", kind::opaque, "", 0},
    {"payment.emv.issuer_script_results", kind::opaque, "", 0},
    {"card.emv.aac", kind::opaque, "", 0},
    {"card.emv.arqc", kind::opaque, "", 0},
    {"card.emv.tc", kind::opaque, "", 0},
    {"card.emv.iso_track2", kind::opaque, "", 0},
    {"card.emv.iac_default", kind::opaque, "", 0},
    {"card.emv.iac_denial", kind::opaque, "", 0},
    {"card.emv.iac_online", kind::opaque, "", 0},
    {"card.emv.cvmr", kind::opaque, "", 0},
    {"card.emv.cvml", kind::opaque, "", 0},
    {"card.emv.iad", kind::opaque, "", 0},
    {"card.emv.aip", kind::integer, "", 0},
    {"card.emv.auc", kind::integer, "", 0},
    {"card.emv.last_attempt", kind::integer, "", 0},
    {"cvbr.econn", kind::integer, "", 0},
    {"card.pin", kind::none, "", 0},
    {"card.pin.smid", kind::none, "", 0},
    {"card.pin.length", kind::integer, "", 0},
    {"card.emv.aid", kind::text, "", 0},
    {"card.emv.atc", kind::integer, "", 0},
    {"card.emv.tvr", kind::opaque, "", 0},
    {"card.emv.unumber", kind::integer, "", 0},
    {"card.issuer_name", kind::text, "", 0},
    {"card.issue_number", kind::integer, "", 0},
    {"card.mag.iso1_track", kind::text, "", 0},
    {"card.mag.iso2_track", kind::text, "", 0},
    {"card.mag.iso3_track", kind::text, "", 0},
    {"card.mag.discretionary_data", kind::text, "", 0},
    {"card.mag.aux.iso2", kind::text, "", 0},
    {"card.parser.verdict", kind::text, "online", 0},
    {"card.parser.proposed_verdict", kind::text, "online", 0},
    {"card.emv.app_pan_seq", kind::text, "", 0},
    {"card.emv.app_cur_cod", kind::integer, "", 0},
    {"card.emv.app_cur_exp", kind::integer, "", 0},
    {"card.emv.app_ver_num_icc", kind::opaque, "", 0},
    {"card.emv.ser_cod", kind::integer, "", 0},
    {"card.emv.account_type", kind::text, "default", 0},
    {"card.parser.reject_reason", kind::text, "", 0},
    {"card.emv.tsi", kind::opaque, "", 0},
    {"payment.txn_result", kind::integer, "", 0},
    {"payment.auth_resp_code", kind::text, "", 0},
    {"payment.auth_resp_type", kind::integer, "", 0},
    {"payment.emv.result_of_online_process", kind::integer, "", 1},
    {"payment.floor_limit", kind::integer, "", -1},
}};

int write_row(const clean_row& row) {
  switch (row.type) {
    case kind::text: return card_var_text(row.name, row.text);
    case kind::integer: return card_var_int(row.name, row.number);
    case kind::opaque: return card_var_empty_opaque(row.name);
    case kind::none: return card_var_none(row.name);
  }
  return 0;
}

}  // namespace

int exec_parser_clean(int, uint32_t*) {
  for (const clean_row& row : clean_rows)
    if (const int rc = write_row(row); rc < 0) return rc;
  return 0;
}
