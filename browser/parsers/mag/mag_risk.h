// The verdict of "risk_mgmt" for the card last read (or, for a card keyed
// in, the one in the card variables).
#pragma once

#include <string>

#include "browser/parsers/mag/mag_card.h"

// The card of the last swipe; the empty card before one.
mag_card& mag_last_card();

// 2 online, 3 offline, or the negative code of the rejection.
int mag_risk_verdict();

// The risk checks of a card against its layout, for a connection or not.
// `checks` are the verdict table's rows; `verdict` is lowered by a failing
// check whose verdict allows the card on: the rejecting code, else 0.
struct mag_check_input {
  const mag_card* card;
  const ttl_row* layout;
  const std::vector<verdict_row>* verdicts;
  tml_datetime now;
  bool connection;
};
int mag_run_checks(const mag_check_input& in, int& verdict);

// The PAN against the layout's list of two-digit lengths (bounded by its
// field): 0 or -32755.
int mag_pan_length_ok(const std::string& pan, const std::string& lengths);
