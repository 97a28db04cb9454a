// The records of the card tables, each read from its element of a card
// document into a cleared record of its table (or, for IIN ranges, into the
// ranges kept apart): 0, 1 to leave the record out, or a code.
#pragma once

#include <cstdint>

#include "browser/cfgm/cfgm_icc_layout.h"
#include "browser/cfgm/cfgm_mag_layout.h"

struct tml_parser_state;

// Magnetic cards: "mib", "mtb", "mcb", "mrb" (cfgm_mag_layout.h).
int cfgm_parse_iin(tml_parser_state* ps, void* record);
int cfgm_prepare_iins(void* buffer, uint32_t capacity, uint16_t* count);
int cfgm_parse_ttl(tml_parser_state* ps, void* record);
int cfgm_parse_card_scheme(tml_parser_state* ps, void* record);
int cfgm_parse_verdict(tml_parser_state* ps, void* record);

// Chip cards: "icb", "iab", "ikb" (cfgm_icc_layout.h).
int cfgm_parse_provider(tml_parser_state* ps, void* record);
int cfgm_parse_application(tml_parser_state* ps, void* record);
int cfgm_parse_rsa_key(tml_parser_state* ps, void* record);
