// The records of the card tables, each read from its element of a card
// document into a cleared record of its table (or, for IIN ranges, into the
// ranges kept apart): 0, 1 to leave the record out, or a code.
#pragma once

#include <cstdint>

struct tml_parser_state;

// Magnetic cards: "mib" (52 bytes), "mtb" (78), "mcb" (28), "mrb" (8).
int cfgm_parse_iin(tml_parser_state* ps, void* record);
int cfgm_prepare_iins(void* buffer, uint32_t capacity, uint16_t* count);
int cfgm_parse_ttl(tml_parser_state* ps, void* record);
int cfgm_parse_card_scheme(tml_parser_state* ps, void* record);
int cfgm_parse_verdict(tml_parser_state* ps, void* record);

// Chip cards: "icb" (568 bytes), "iab" (48), "ikb" (312).
int cfgm_parse_provider(tml_parser_state* ps, void* record);
int cfgm_parse_application(tml_parser_state* ps, void* record);
int cfgm_parse_rsa_key(tml_parser_state* ps, void* record);

// Record sizes of the card tables.
inline constexpr uint32_t CFGM_TTL_RECORD = 78;
inline constexpr uint32_t CFGM_CARD_SCHEME_RECORD = 28;
inline constexpr uint32_t CFGM_VERDICT_RECORD = 8;
inline constexpr uint32_t CFGM_PROVIDER_RECORD = 568;
inline constexpr uint32_t CFGM_APPLICATION_RECORD = 48;
inline constexpr uint32_t CFGM_RSA_KEY_RECORD = 312;
