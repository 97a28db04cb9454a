// The simulated EMV kernel's own state and the checks its calls share.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platforms/simulator/simulation/api/amg.h"

struct icc_app;
struct tlv;

namespace zuk::sim {

// The kernel's transaction states (IccReader::state).
enum EmvState : int {
  kEmvNoPayment = 0,
  kEmvPaymentOpen = 1,
  kEmvSelected = 2,
  kEmvContext = 3,
  kEmvPrepared = 4,
  kEmvVerifying = 5,
  kEmvVerified = 6,
  kEmvValidated = 7,
  kEmvDecided = 8,
  kEmvArqc = 9,
  kEmvTc = 10,
  kEmvFinished = 11,
  kEmvClosed = 12,
  kEmvCardGone = 13,
};

struct EmvKernel {
  bool criteria_added = false;
  std::array<std::uint8_t, AMG_CRITERIA_MAX> criteria{};
  bool pin_ok = false;  // the last PIN given matched the card's
};

EmvKernel& emv_kernel();

// The kernel's random numbers (cryptograms, unpredictable numbers).
std::uint32_t emv_random();

// The checks of a transaction step, in order: arguments, the reader
// channel held by the browser, a state before `first`, the card gone, a
// state after `last`, no powered card with a selected application.
std::int16_t emv_step_check(bool args_ok, int first, int last);

int emv_state();
void emv_set_state(int state);
// The selected application (emv_step_check passed).
icc_app& emv_app();

// The value bytes of a working item; empty when the card file lacks it.
std::span<std::uint8_t> item_bytes(tlv* item);
// Sets bits in byte `index` of a working item, when it has that byte.
void item_set_bits(tlv* item, std::size_t index, std::uint8_t bits);

}  // namespace zuk::sim
