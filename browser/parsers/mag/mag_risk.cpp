// "risk_mgmt": the offline floor check, then the IIN check and the risk
// checks decide online, offline or reject.
#include "browser/parsers/mag/mag_risk.h"

#include <string_view>

#include "browser/parsers/card_vars.h"
#include "browser/parsers/mag/mag_card_tables.h"
#include "browser/parsers/mag/mag_errors.h"
#include "browser/parsers/mag/mag_iin.h"
#include "browser/parsers/mag/mag_rsk.h"
#include "browser/parsers/mag/mag_vars.h"
#include "platforms/terminal/datetime/datetime.h"
#include "utils/common/common_globals.h"
#include "varlib/varlib.h"
#include "varlib/varlib_access.h"

namespace {

constexpr int kKeyedIn = 3;

int32_t int_var(const char* name) {
  auto v = VarlibReadInt(system_scope, name);
  return v ? *v : 0;
}

tml_datetime date_var(const char* name) {
  if (VarlibGetType(system_scope, name) == TML_VAR_DATE)
    if (auto v = VarlibRead(system_scope, name); v && *v != nullptr) return *static_cast<const tml_datetime*>(*v);
  return {};
}

// The terminal's time as the page sees it.
tml_datetime terminal_now() {
  tml_datetime now = date_var("terminal.datetime");
  if (!is_empty_date(now)) return now;
  DATETIME d{};
  (void)GetDateTime(&d);
  now.year = d.year;
  now.month = d.month;
  now.day = d.day;
  now.hours = d.hour;
  now.min = d.min;
  now.sec = d.sec;
  return now;
}

// A card keyed in: its number and dates from the card variables.
int keyed_card(mag_card& card) {
  card = mag_card{};
  auto pan = VarlibReadString(system_scope, "card.pan");
  const std::string_view text = pan ? *pan : std::string_view{};
  if (text.size() > CFGM_IIN_DIGITS) return MAG_ERR_PAN_LENGTH;
  card.pan = text;
  // A card keyed in was never swiped: its tables are read here, once.
  mag_card_tables_forget();
  auto tables = mag_card_tables(false);
  if (!tables) return tables.error();
  ttl_row layout;
  if (const int rc = mag_iin_check(card.pan, **tables, card, layout); rc != 0 && !mag_iin_kept(rc)) {
    mag_card_tables_forget();
    return rc;
  }
  card.expiry = date_var("card.expiry_date");
  card.effective = date_var("card.effective_date");
  return mag_write_card(card, false);
}

}  // namespace

int mag_risk_verdict() {
  mag_card& card = mag_last_card();
  if (int_var("card.input_type") == kKeyedIn)
    if (const int rc = keyed_card(card); rc != 0) return rc;

  const bool connection = int_var("cvbr.econn") == 0;
  if (!connection) (void)card_var_int("cvbr.econn", 0);
  auto proposal = VarlibReadString(system_scope, "card.parser.proposed_verdict");
  const bool offline_asked = proposal && *proposal == "offline";
  int verdict = offline_asked || !connection ? MAG_VERDICT_OFFLINE : MAG_VERDICT_ONLINE;

  // The total is counted only once the card is let through offline.
  std::vector<rsk_record> totals;
  if (verdict == MAG_VERDICT_OFFLINE) {
    auto records = rsk_read();
    int rc = records ? 0 : records.error();
    if (rc == 0) {
      totals = std::move(*records);
      rc = rsk_floor_check(totals, card.scheme_key, int_var("payment.amount"), int_var("payment.amount_other"));
    }
    if (rc != 0) {
      if (!connection) return rc;
      verdict = MAG_VERDICT_ONLINE;
    }
  }

  // The tables the card's IIN check read, read once per card.
  auto tables = mag_card_tables(true);
  if (!tables) return tables.error();
  mag_card checked = card;
  ttl_row layout;
  if (const int rc = mag_iin_check(checked.pan, **tables, checked, layout); rc != 0) {
    if (!mag_iin_kept(rc)) mag_card_tables_forget();
    return rc;
  }
  if (const int rc = mag_run_checks({&card, &layout, &(*tables)->verdicts, terminal_now(), connection}, verdict);
      rc != 0)
    return rc;

  if (verdict == MAG_VERDICT_OFFLINE && rsk_write(totals) != 0) {
    if (!connection) return MAG_ERR_RSK_UPDATE;
    verdict = MAG_VERDICT_ONLINE;
  }
  return verdict;
}
