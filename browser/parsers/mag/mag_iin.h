// The IIN check of a PAN against the open tables.
#pragma once

#include <string>

#include "browser/parsers/mag/mag_card.h"
#include "browser/parsers/mag/mag_tables.h"

// The search key of a PAN: its digits padded on the right with "0" to 19.
std::array<char, CFGM_IIN_DIGITS> mag_iin_key(const std::string& pan);

// Finds the PAN's range, scheme and layout: 0, a kept code (-32721 blocked
// range, -32740 expired range, -32723 inactive scheme) with everything
// filled, or an error. An expired range first has the tables rebuilt from
// their document and read again, once.
int mag_iin_check(const std::string& pan, mag_tables& tables, mag_card& card, ttl_row& layout);
