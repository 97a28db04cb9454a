// The parsers built into the registry, searched in this order before any a
// test registers.
#pragma once

#include "browser/parsers/card_parser.h"

extern const card_parser mag_card_parser;
extern const card_parser icc_emv_card_parser;
extern const card_parser img_card_parser;
extern const card_parser pam_card_parser;
