/*
 * Publishes a card to the card variables: first the fixed set, then the optional verdict, then the
 * numbered fields. A failure ends the writing but does not undo what was written before it.
 */
#include "browser/parsers/mag/mag_vars.h"

#include <cstdlib>

#include "browser/parsers/card_vars.h"
#include "browser/parsers/card_verdict.h"
#include "browser/parsers/mag/mag_errors.h"

int mag_write_card(const mag_card& c, bool verdict) {
  // The variable is an integer, so leading zeros are lost: "07" is stored as 7.
  const int32_t issue = c.issue_number.empty() ? 0 : std::atoi(c.issue_number.c_str());
  // Stops at the first failed write, as "clean" does.
  int rc = 0;
  if (rc >= 0) rc = card_var_text("card.parser.type", "mag");
  if (rc >= 0) rc = card_var_text("card.pan", c.pan.c_str());
  if (rc >= 0) rc = card_var_date("card.expiry_date", c.expiry);
  if (rc >= 0) rc = card_var_text("card.mag.service_code", c.service_code.c_str());
  if (rc >= 0) rc = card_var_text("card.cardholder_name", c.name.c_str());
  if (rc >= 0) rc = card_var_date("card.effective_date", c.effective);
  if (rc >= 0) rc = card_var_int("card.issue_number", issue);
  if (rc >= 0) rc = card_var_text("card.issuer_name", "NA");
  if (rc >= 0) rc = card_var_text("card.mag.language_code", c.language_code.c_str());
  if (rc >= 0) rc = card_var_text("card.mag.discretionary_data", c.discretionary_data.c_str());
  if (rc >= 0) rc = card_var_text("card.scheme", c.scheme_name.c_str());
  if (rc >= 0) rc = card_var_text("card.mag.ttl_name", c.ttl_name.c_str());
  if (rc < 0) return rc;
  // Here any nonzero result is a failure, while the variable writes fail only below zero.
  if (verdict)
    if (rc = card_set_verdict(MAG_VERDICT_ONLINE); rc != 0) return rc;
  // Names and values are paired by index, so mag_field_vars must keep the order of c.fields.
  for (std::size_t i = 0; i < MAG_FIELD_COUNT; ++i)
    if (rc = card_var_text(mag_field_vars[i], c.fields[i].c_str()); rc < 0) return rc;
  return 0;
}
