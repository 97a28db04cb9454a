// A card number as a trace or a message may show it: its first six and
// last four digits, every other character a '*', as the shop's receipts
// print it. Any layer that names a card outside the card variables goes
// through this one helper (the card variables themselves are the card
// parsers' list, browser/parsers/card_vars.h).
#pragma once

#include <string>
#include <string_view>

// `digits` with all but its first six and last four characters starred;
// the length is kept. Starred whole: a text of fewer than 13 characters,
// where those ten would leave two digits or none hidden, and a text that
// is not decimal digits alone (a track whose first character is its
// separator, say, whose digits are then the track's other fields).
std::string pan_masked(std::string_view digits);
