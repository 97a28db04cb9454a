// The chip-card configuration records the configuration manager writes:
// EMV applications ("iab"), card providers ("icb") and certification-
// authority keys ("ikb"), byte for byte, numbers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platforms/terminal/emv/emv_rsa_key.h"

struct emv_card_appl {
  uint8_t key[2];
  uint8_t provider_key[2];
  uint8_t live_flag;
  uint8_t version[2];
  uint8_t aid_length;
  uint8_t aid[16];
  uint8_t trmd_length;
  uint8_t trmd[8];
  uint8_t priority_index;
  uint8_t selection_appli_flag;
  uint8_t term_caps[3];
  uint8_t term_caps_length;
  uint8_t term_type;
  uint8_t add_term_caps[5];
  uint8_t add_term_caps_length;
  uint8_t padding[2];
};
static_assert(sizeof(emv_card_appl) == 48 && offsetof(emv_card_appl, add_term_caps_length) == 45);

struct emv_card_provider {
  uint8_t key[2];
  uint8_t floor_limit[4];
  uint8_t threshold[4];
  uint8_t tac_denial[5];
  uint8_t tac_online[5];
  uint8_t tac_default[5];
  uint8_t tdol_length;
  uint8_t tdol[252];
  uint8_t ddol_length;
  uint8_t ddol[252];
  uint8_t target_percentage;
  uint8_t max_target_percentage;
  uint8_t terminal_country_code[2];
  uint8_t txn_currency_code[2];
  uint8_t merchant_id[15];
  uint8_t acquirer_id[6];  // BCD as the configuration stores it
  uint8_t acquirer_id_length;
  uint8_t merchant_category[2];
  uint8_t currency_exponent;
  uint8_t ref_currency[2];
  uint8_t ref_currency_exponent;
  uint8_t padding[3];
};
static_assert(sizeof(emv_card_provider) == 568 && offsetof(emv_card_provider, ref_currency_exponent) == 564);

struct emv_rsa_key {
  amgRsaKeyCheckData_t check;
  uint8_t key[2];
  uint8_t padding[2];
};
static_assert(sizeof(emv_rsa_key) == 312);

// Little-endian numbers of the records.
uint16_t rec_u16(const uint8_t (&b)[2]);
uint32_t rec_u32(const uint8_t (&b)[4]);

// Indexes of the tables.
inline constexpr int ICC_TABLE_APPLICATIONS = 0;
inline constexpr int ICC_TABLE_PROVIDERS = 1;
inline constexpr int ICC_TABLE_RSA_KEYS = 2;

// Searches the active service's table `index` for the record matching the
// key fields of `key_record` and copies it over: the AID (applications:
// `user_data` points to a non-zero int for matching over the shorter AID
// where the record allows partial selection), the provider key (providers),
// the key index and the RID (keys: `user_data` points to the selected AID,
// whose first 5 bytes must be the record's RID). 0; the table's not-found
// code; its missing or corrupted code after resetting `cfgm.icc_id` and
// `cfgm.icc_ver`; -32839 otherwise.
int read_record(int index, void* key_record, void* user_data);
