// The records of the chip-card tables as the configuration manager writes
// them and the EMV parser reads them: EMV applications "iab", card
// providers "icb" and certification-authority keys "ikb". Every field is a
// byte array (numbers little-endian, BCD where said), so each struct below
// is its record byte for byte; its offsets are the layout, stated once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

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

// The kernel's key-check block, then the table's key.
struct emv_rsa_key {
  amgRsaKeyCheckData_t check;
  uint8_t key[2];
  uint8_t padding[2];
};

inline constexpr uint32_t CFGM_APPLICATION_RECORD = 48;
inline constexpr uint32_t CFGM_PROVIDER_RECORD = 568;
inline constexpr uint32_t CFGM_RSA_KEY_RECORD = 312;

// Byte-aligned, without holes: the struct is the record.
template <typename Record, uint32_t Size>
inline constexpr bool cfgm_icc_exact =
    sizeof(Record) == Size && alignof(Record) == 1 && std::is_trivially_copyable_v<Record>;
static_assert(cfgm_icc_exact<emv_card_appl, CFGM_APPLICATION_RECORD> &&
              offsetof(emv_card_appl, add_term_caps_length) == 45);
static_assert(cfgm_icc_exact<emv_card_provider, CFGM_PROVIDER_RECORD> &&
              offsetof(emv_card_provider, merchant_id) == 537 &&
              offsetof(emv_card_provider, ref_currency_exponent) == 564);
static_assert(cfgm_icc_exact<emv_rsa_key, CFGM_RSA_KEY_RECORD> && sizeof(amgRsaKeyCheckData_t) == 308 &&
              offsetof(amgRsaKeyCheckData_t, Exponent) == 256 && offsetof(amgRsaKeyCheckData_t, Hash) == 288);

// The offset of a field as the attribute tables take it.
#define CFGM_ICC_AT(record, field) static_cast<int16_t>(offsetof(record, field))

void cfgm_application_serialize(const emv_card_appl& row, std::span<uint8_t, CFGM_APPLICATION_RECORD> out);
emv_card_appl cfgm_application_deserialize(std::span<const uint8_t, CFGM_APPLICATION_RECORD> in);
void cfgm_provider_serialize(const emv_card_provider& row, std::span<uint8_t, CFGM_PROVIDER_RECORD> out);
emv_card_provider cfgm_provider_deserialize(std::span<const uint8_t, CFGM_PROVIDER_RECORD> in);
void cfgm_rsa_key_serialize(const emv_rsa_key& row, std::span<uint8_t, CFGM_RSA_KEY_RECORD> out);
emv_rsa_key cfgm_rsa_key_deserialize(std::span<const uint8_t, CFGM_RSA_KEY_RECORD> in);

// The little-endian numbers of the records.
uint16_t rec_u16(const uint8_t (&b)[2]);
uint32_t rec_u32(const uint8_t (&b)[4]);
