// The simulated EMV kernel's session: the payment, the checks every step
// makes, the context's end and the data asked of the application.
#include <algorithm>
#include <cstring>
#include <random>
#include <string_view>

#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/simulator/simulation/emv_kernel_state.h"
#include "platforms/simulator/simulation/emv_tlv.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "utils/common/module_state.h"

namespace {

// Seeded once, at first use. The module reset leaves it alone, so a seed set through
// emv_seed_random survives a reset.
std::mt19937& generator() {
  static std::mt19937 gen{std::random_device{}()};
  return gen;
}

// Drops the AID list and the PIN result. The transaction state and the selected application belong
// to the reader and are not reset here.
const zuk::StateReset reset_emv_kernel{"emv_kernel", [] { zuk::sim::emv_kernel() = {}; }};

}  // namespace

namespace zuk::sim {

EmvKernel& emv_kernel() {
  static EmvKernel kernel;
  return kernel;
}

std::uint32_t emv_random() { return static_cast<std::uint32_t>(generator()()); }

int emv_state() { return icc_reader().state; }
void emv_set_state(int state) { icc_reader().state = state; }
// Dereferences cur_app unchecked: call it after emv_step_check returned 0, which rules out a null
// application.
icc_app& emv_app() { return *icc_reader().cur_app; }

std::int16_t emv_step_check(bool args_ok, int first, int last) {
  const IccReader& r = icc_reader();
  if (!args_ok) return ERR_INVALID_PARAMETER;
  if (r.open) return AMG_ERR_CHANNEL;
  if (r.state < first) return AMG_MANDATORY_FUNCTION_NOT_PERFORMED;
  // Must come before the test against `last`: kEmvCardGone is the highest state, so a removed card
  // would otherwise be reported as a step already performed. For the same reason it passes the
  // test against `first`.
  if (r.state == kEmvCardGone) return AMG_ERR_CARD_REMOVED;
  if (r.state > last) return AMG_FUNCTION_ALREADY_PERFORMED;
  if (r.cur_card == nullptr || r.cur_card->power_on == 0 || r.cur_app == nullptr) return AMG_ERR_CARD_PROCESSING;
  return 0;
}

// The span points into the item itself, so writing through it changes the application's data.
std::span<std::uint8_t> item_bytes(tlv* item) {
  if (item == nullptr) return {};
  return {item->value.get(), item->length};
}

// Bits are added, never cleared, and a missing item or byte is passed over silently.
void item_set_bits(tlv* item, std::size_t index, std::uint8_t bits) {
  const auto bytes = item_bytes(item);
  if (index < bytes.size()) bytes[index] |= bits;
}

namespace test_hooks {

void emv_seed_random(std::uint32_t seed) { generator().seed(seed); }

}  // namespace test_hooks

}  // namespace zuk::sim

using zuk::sim::caller_buffer;
using zuk::sim::emv_app;
using zuk::sim::emv_set_state;
using zuk::sim::emv_state;
using zuk::sim::emv_step_check;
using zuk::sim::fill_tags;
using zuk::sim::icc_reader;
using zuk::sim::IccReader;
using zuk::sim::kEmvClosed;
using zuk::sim::kEmvContext;
using zuk::sim::kEmvNoPayment;
using zuk::sim::kEmvPaymentOpen;

std::int16_t amgInitPayment(const char* channel, void* /*paymentInfo*/) {
  if (channel == nullptr || std::string_view(channel) != "DEFAULT") return AMG_ERR_CHANNEL;
  IccReader& r = icc_reader();
  // Closed and card-gone states are refused too: amgEndPayment has to bring the state back to
  // kEmvNoPayment before a new payment can open.
  if (r.state != kEmvNoPayment) return AMG_ERR_SESSION_ALREADY_OPENED;
  if (r.cur_card == nullptr || r.cur_card->power_on == 0) return AMG_ERR_CARD_PROCESSING;
  r.state = kEmvPaymentOpen;
  return 0;
}

std::int16_t amgEndPayment() {
  if (emv_state() == kEmvNoPayment) return AMG_ERR_SESSION_ALREADY_ENDED;
  emv_set_state(kEmvNoPayment);
  return 0;
}

std::int16_t amgEmvCloseContext() {
  // With no payment open the state must stay as it is, since kEmvClosed would make the next
  // amgInitPayment fail as already opened.
  if (emv_state() != kEmvNoPayment) emv_set_state(kEmvClosed);
  return 0;
}

std::int16_t amgEmvGetData(const std::uint8_t* DOL, std::uint16_t Size_TLVtoAppli, std::uint8_t* TLVtoAppli) {
  const bool args = DOL != nullptr && TLVtoAppli != nullptr && Size_TLVtoAppli >= 2;
  // The range reaches up to kEmvClosed, so data can still be read after completion and after the
  // context is closed.
  if (const std::int16_t rc = emv_step_check(args, kEmvContext, kEmvClosed); rc != 0) return rc;
  return fill_tags(emv_app(), caller_buffer(DOL), {TLVtoAppli, Size_TLVtoAppli}, false);
}
