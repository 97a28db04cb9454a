// The card variables' one list: the shared "clean", which puts every
// variable it names back to its value before a card is read, in a fixed
// order (the first failed write stops it), and which of them hold card
// data, for the store that never writes those and empties them when the
// sale ends.
#include <algorithm>
#include <cstdint>

#include "browser/parsers/card_parser.h"
#include "browser/parsers/card_vars.h"

namespace {

// How the clean writes a variable; `keep`: the clean leaves it as it is.
enum class clean_kind : uint8_t { text, integer, opaque, none, keep };

struct clean_row {
  const char* name;
  clean_kind type;
  const char* text;
  int32_t number;
  // Read from a card: a track or its chip equivalent, the PAN, a security
  // code, the PIN block, or the card's own answers that hold them.
  bool card_data = false;
};

constexpr clean_row clean_rows[] = {
    {"card.parser.type", clean_kind::text, "", 0},
    {"card.parser.cvm", clean_kind::text, "", 0},
    {"card.parser.cvr", clean_kind::text, "failed", 0},
    {"card.emv.signature", clean_kind::integer, "", 0},
    {"card.cardholder_name", clean_kind::text, "", 0},
    {"card.scheme", clean_kind::text, "", 0},
    {"card.mag.ttl_name", clean_kind::text, "", 0},
    {"card.emv.blocked_app_list", clean_kind::text, "", 0},
    {"card.emv.apdu_list", clean_kind::text, "", 0, true},
    {"card.emv.appli_pref_name", clean_kind::text, "", 0},
    {"card.emv.icti_list", clean_kind::text, "", 0},
    {"card.emv.icti", clean_kind::text, "", 0},
    {"card.emv.selected_app", clean_kind::text, "", 0},
    {"card.emv.app_list", clean_kind::text, "", 0},
    {"card.emv.selected_aid", clean_kind::text, "", 0},
    {"card.emv.lang_pref", clean_kind::text, "", 0},
    {"card.emv.issuer_country_code", clean_kind::integer, "", 0},
    {"card.emv.aid_list", clean_kind::text, "", 0},
    {"payment.emv.issuer_script1", clean_kind::opaque, "", 0},
    {"payment.emv.issuer_script2", clean_kind::opaque, "", 0},
    {"payment.emv.issuer_script_results", clean_kind::opaque, "", 0},
    {"card.emv.aac", clean_kind::opaque, "", 0},
    {"card.emv.arqc", clean_kind::opaque, "", 0},
    {"card.emv.tc", clean_kind::opaque, "", 0},
    {"card.emv.iso_track2", clean_kind::opaque, "", 0, true},
    {"card.emv.iac_default", clean_kind::opaque, "", 0},
    {"card.emv.iac_denial", clean_kind::opaque, "", 0},
    {"card.emv.iac_online", clean_kind::opaque, "", 0},
    {"card.emv.cvmr", clean_kind::opaque, "", 0},
    {"card.emv.cvml", clean_kind::opaque, "", 0},
    {"card.emv.iad", clean_kind::opaque, "", 0},
    {"card.emv.aip", clean_kind::integer, "", 0},
    {"card.emv.auc", clean_kind::integer, "", 0},
    {"card.emv.last_attempt", clean_kind::integer, "", 0},
    {"cvbr.econn", clean_kind::integer, "", 0},
    {"card.pin", clean_kind::none, "", 0, true},
    {"card.pin.smid", clean_kind::none, "", 0},
    {"card.pin.length", clean_kind::integer, "", 0},
    {"card.emv.aid", clean_kind::text, "", 0},
    {"card.emv.atc", clean_kind::integer, "", 0},
    {"card.emv.tvr", clean_kind::opaque, "", 0},
    {"card.emv.unumber", clean_kind::integer, "", 0},
    {"card.issuer_name", clean_kind::text, "", 0},
    {"card.issue_number", clean_kind::integer, "", 0},
    {"card.mag.iso1_track", clean_kind::text, "", 0, true},
    {"card.mag.iso2_track", clean_kind::text, "", 0, true},
    {"card.mag.iso3_track", clean_kind::text, "", 0, true},
    {"card.mag.discretionary_data", clean_kind::text, "", 0, true},
    {"card.mag.aux.iso2", clean_kind::text, "", 0, true},
    {"card.parser.verdict", clean_kind::text, "online", 0},
    {"card.parser.proposed_verdict", clean_kind::text, "online", 0},
    {"card.emv.app_pan_seq", clean_kind::text, "", 0},
    {"card.emv.app_cur_cod", clean_kind::integer, "", 0},
    {"card.emv.app_cur_exp", clean_kind::integer, "", 0},
    {"card.emv.app_ver_num_icc", clean_kind::opaque, "", 0},
    {"card.emv.ser_cod", clean_kind::integer, "", 0},
    {"card.emv.account_type", clean_kind::text, "default", 0},
    {"card.parser.reject_reason", clean_kind::text, "", 0},
    {"card.emv.tsi", clean_kind::opaque, "", 0},
    {"payment.txn_result", clean_kind::integer, "", 0},
    {"payment.auth_resp_code", clean_kind::text, "", 0},
    {"payment.auth_resp_type", clean_kind::integer, "", 0},
    {"payment.emv.result_of_online_process", clean_kind::integer, "", 1},
    {"payment.floor_limit", clean_kind::integer, "", -1},
    // Card data the clean leaves: the next card's reading, or the chip
    // parser's next answer, writes over it.
    {"card.pan", clean_kind::keep, "", 0, true},
    {"card.mag.cvv", clean_kind::keep, "", 0, true},
    {"card.mag.pvv", clean_kind::keep, "", 0, true},
    {"card.mag.cav", clean_kind::keep, "", 0, true},
    {"card.mag.track2_ccd", clean_kind::keep, "", 0, true},
    {"card.parser.get_set_buffer", clean_kind::keep, "", 0, true},
};

int write_clean_row(const clean_row& row) {
  switch (row.type) {
    case clean_kind::text: return card_var_text(row.name, row.text);
    case clean_kind::integer: return card_var_int(row.name, row.number);
    case clean_kind::opaque: return card_var_empty_opaque(row.name);
    case clean_kind::none: return card_var_none(row.name);
    case clean_kind::keep: return 0;
  }
  return 0;
}

}  // namespace

int exec_parser_clean(int, uint32_t*) {
  for (const clean_row& row : clean_rows)
    if (const int rc = write_clean_row(row); rc < 0) return rc;
  return 0;
}

bool card_data_var(std::string_view name) {
  return std::any_of(std::begin(clean_rows), std::end(clean_rows),
                     [name](const clean_row& row) { return row.card_data && name == row.name; });
}
