// The card variables of a magnetic card.
#pragma once

#include "browser/parsers/mag/mag_card.h"

// Writes the card's variables, with the verdict "online" when `verdict`:
// 0 or the first failure.
int mag_write_card(const mag_card& card, bool verdict);
