// The simulated chip cards: the records the card file is read into, which
// the reader, the command trace and the kernel work on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

// One data element of an application; one-byte tags are kept as 0x00nn.
struct tlv {
  std::uint16_t tag = 0;
  std::uint8_t length = 0;
  // `length` bytes and one zero byte after them, so a text item reads as a
  // C string.
  std::unique_ptr<std::uint8_t[]> value;
};

enum icc_policy : std::uint8_t {
  ICC_POLICY_ONLINE = 0,
  ICC_POLICY_ONLINE_STRICT = 1,
  ICC_POLICY_OFFLINE = 2,
  ICC_POLICY_DECLINE = 3,
  ICC_POLICY_ASK = 4,
  ICC_POLICY_EMV = 5,
};

// What the kernel writes during one transaction; cleared when the card leaves.
struct icc_txn_data {
  std::uint32_t amount = 0;        // 81
  std::uint32_t amount_other = 0;  // 9F04
  std::uint8_t online_result = 0;  // DF39
  std::int8_t index = 0;           // current rule of the CVM list, -1 before the first
  std::uint32_t floor_limit = 0;   // 9F1B
  std::uint32_t threshold = 0;     // DF07
  std::array<std::uint8_t, 5> tac_default{};
  std::array<std::uint8_t, 5> tac_denial{};
  std::array<std::uint8_t, 5> tac_online{};
  std::uint8_t tgt_pcnt = 0;
  std::uint8_t max_tgt_pcnt = 0;
  std::array<std::uint8_t, 6> amount_bcd{};
  std::array<std::uint8_t, 6> amount_other_bcd{};
  std::array<std::uint8_t, 2> country_code{};
  std::array<std::uint8_t, 2> currency{};
  std::array<std::uint8_t, 3> date{};  // YYMMDD
  std::uint8_t type = 0;
  std::uint8_t found_in_hcl = 0;
  std::uint8_t action_analysis_step = 0;
  std::uint8_t generate_ac_control = 0;  // 0x00 AAC, 0x40 TC, 0x80 ARQC
};

inline constexpr std::size_t kIccAppTags = 64;

struct icc_app {
  icc_app* next = nullptr;  // owned by the card
  std::uint8_t tags_num = 0;
  std::array<tlv, kIccAppTags> tags;
  icc_policy policy = ICC_POLICY_ONLINE;
  std::uint16_t status = 0x9000;  // the answer to SELECT: 9000, 6283 or 6A81
  std::uint8_t pin_tries = 0;
  std::uint8_t pin_tries_init = 3;
  // Well-known items, each one of `tags`.
  tlv* aid = nullptr;
  tlv* aidName = nullptr;
  tlv* prior = nullptr;
  tlv* atc = nullptr;
  tlv* tvr = nullptr;
  tlv* tsi = nullptr;
  tlv* ac = nullptr;
  tlv* cid = nullptr;
  tlv* cvmr = nullptr;
  tlv* un = nullptr;
  tlv* td = nullptr;
  tlv* cv = nullptr;
  tlv* pin = nullptr;
  tlv* iac_denial = nullptr;
  tlv* iac_online = nullptr;
  tlv* iac_default = nullptr;
  tlv* approveCfg = nullptr;
  tlv* terTyp = nullptr;
  tlv* terCap = nullptr;
  tlv* addTerCap = nullptr;
  tlv* cvm_list = nullptr;
  icc_txn_data txn;

  // The application's first item of `tag`, or null.
  const tlv* find(std::uint16_t tag) const;
  // Appends an item holding `value`; null when the array is full.
  tlv* append(std::uint16_t tag, std::span<const std::uint8_t> value);
};

struct icc_card {
  icc_card() = default;
  icc_card(const icc_card&) = delete;
  icc_card& operator=(const icc_card&) = delete;
  ~icc_card();

  std::string name;
  icc_card* next = nullptr;  // owned by the list
  icc_app* apps = nullptr;   // owned by the card, last of the file first
  std::array<std::uint8_t, 16> mk{};
  std::uint8_t power_on = 0;
  std::uint8_t pse = 0;  // 1: the card has the directory "1PAY.SYS.DDF01"

  // Puts a new application at the head of `apps`.
  icc_app& prepend_app();
};

// The cards of the card file, last one first; empty until one is read.
extern icc_card* icc_list;

namespace zuk::sim {

// Frees a list of cards with their applications.
void icc_free_cards(icc_card* cards);

// Takes over a list of cards as the simulator's cards: the previous list is
// freed, and a card in the reader taken out first, since it is one of them.
void icc_set_cards(icc_card* cards);

}  // namespace zuk::sim
