// Cardholder verification: the walk over the card's CVM list and the
// offline PIN checked against the card's.
#include <algorithm>
#include <array>
#include <string_view>

#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/simulator/simulation/api/amg_emv.h"
#include "platforms/simulator/simulation/emv_kernel_state.h"
#include "platforms/simulator/simulation/emv_tlv.h"
#include "platforms/simulator/simulation/emv_trace.h"
#include "platforms/simulator/simulation/icc_cards.h"

namespace {

using zuk::sim::emv_app;
using zuk::sim::emv_set_state;
using zuk::sim::emv_state;
using zuk::sim::item_bytes;
using zuk::sim::item_set_bits;

// The CVM list: amounts X and Y, then rules of two bytes.
constexpr std::size_t kCvmAmounts = 8;
constexpr std::uint8_t kApplyNext = 0x40;  // method byte: try the next rule when this one fails

// The outcome flags of verification (`cv`, first byte).
constexpr std::uint8_t kCvDone = 0x01;
constexpr std::uint8_t kCvSignature = 0x02;
constexpr std::uint8_t kCvOnlinePin = 0x04;
constexpr std::uint8_t kCvEnterPin = 0x08;
constexpr std::uint8_t kCvWrongPin = 0x10;
constexpr std::uint8_t kCvLastTry = 0x20;

// TVR byte 3.
constexpr std::uint8_t kTvrCvmFailed = 0x80;
constexpr std::uint8_t kTvrUnknownCvm = 0x40;
constexpr std::uint8_t kTvrPinTryLimit = 0x20;
constexpr std::uint8_t kTvrPinNotEntered = 0x08;
constexpr std::uint8_t kTvrOnlinePin = 0x04;
constexpr std::uint8_t kTsiCvmPerformed = 0x40;

constexpr std::uint8_t kCvmrFailed = 1;
constexpr std::uint8_t kCvmrSuccessful = 2;

// One entry of the card's list. The low six bits of the method are its kind: 0x42 is kind 0x02
// with the bit that lets the walk go on after a failure.
struct Rule {
  std::uint8_t method;
  std::uint8_t condition;
  std::uint8_t kind() const { return method & 0x3F; }
};

// A missing list, or one with nothing after the two amounts, gives no rules.
std::span<const std::uint8_t> rules_of(const icc_app& app) {
  if (app.cvm_list == nullptr || app.cvm_list->length <= kCvmAmounts) return {};
  return std::span<const std::uint8_t>(app.cvm_list->value.get(), app.cvm_list->length).subspan(kCvmAmounts);
}

// An odd byte at the end is ignored: a list of 13 bytes has 5 after the amounts and so 2 rules.
int rule_count(const icc_app& app) { return static_cast<int>(rules_of(app).size() / 2); }

// The index is not checked here; callers compare it with rule_count first.
Rule rule_at(const icc_app& app, int index) {
  const auto rules = rules_of(app);
  return {rules[2 * static_cast<std::size_t>(index)], rules[2 * static_cast<std::size_t>(index) + 1]};
}

// The current rule, when the walk has one.
const Rule* current_rule(const icc_app& app, Rule& rule) {
  // The index is -1 before the first rule, which makes this return null at the start of a walk.
  const int index = app.txn.index;
  if (index < 0 || index >= rule_count(app)) return nullptr;
  rule = rule_at(app, index);
  return &rule;
}

// Reads a big-endian amount, X at offset 0 or Y at 4: bytes 00 00 27 10 are 10000. The list must
// exist, which holds because conditions are tested just for rules taken from it.
std::uint32_t cvm_amount(const icc_app& app, std::size_t at) {
  const std::uint8_t* v = app.cvm_list->value.get() + at;
  return static_cast<std::uint32_t>(v[0]) << 24 | static_cast<std::uint32_t>(v[1]) << 16 |
         static_cast<std::uint32_t>(v[2]) << 8 | v[3];
}

bool applies(const icc_app& app, std::uint8_t condition) {
  const std::uint32_t amount = app.txn.amount;
  const std::uint8_t type = app.txn.type;
  const bool cash_like = type == 0x01 || type == 0x09 || type == 0x12 || type == 0x14;
  switch (condition) {
    case 0x00:
    case 0x03:
      return true;
    case 0x01:
      return cash_like;
    case 0x02:
      return !cash_like;
    case 0x06:
      // The comparisons are strict both ways, so an amount equal to X meets neither condition 0x06
      // nor 0x07.
      return amount < cvm_amount(app, 0);
    case 0x07:
      return amount > cvm_amount(app, 0);
    case 0x08:
      return amount < cvm_amount(app, 4);
    case 0x09:
      return amount > cvm_amount(app, 4);
    default:
      // An unknown condition counts as not met, so the walk skips the rule.
      return false;
  }
}

// Bits are only added. amgEmvCardHolderVerification clears the flags at the start of a call, so
// they describe that call alone.
void cv_set(icc_app& app, std::uint8_t bits) { item_set_bits(app.cv, 0, bits); }

void cvmr_result(icc_app& app, std::uint8_t result) {
  if (const auto cvmr = item_bytes(app.cvmr); cvmr.size() > 2) cvmr[2] = result;
}

void cvmr_rule(icc_app& app, const Rule& rule) {
  if (const auto cvmr = item_bytes(app.cvmr); cvmr.size() > 1) {
    cvmr[0] = rule.method;
    cvmr[1] = rule.condition;
  }
}

// Failing is also an end of verification: the state becomes verified, and the TVR bit carries the
// failure on to the later decision.
void verification_failed(icc_app& app) {
  item_set_bits(app.tvr, 2, kTvrCvmFailed);
  cv_set(app, kCvDone);
  emv_set_state(zuk::sim::kEmvVerified);
}

void verification_succeeded(icc_app& app) {
  cv_set(app, kCvDone);
  emv_set_state(zuk::sim::kEmvVerified);
  item_set_bits(app.tsi, 0, kTsiCvmPerformed);
}

// Walks on from the current rule to the next one that can be performed:
// ends waiting for a PIN (state stays "verifying"), or with the outcome.
void find_next_cvm(icc_app& app) {
  auto& index = app.txn.index;
  Rule rule{};
  // Being called with a current rule means that rule failed, so the walk may go on only if its
  // method allows it. On the first call there is none and the search starts at rule 0.
  if (current_rule(app, rule) != nullptr && (rule.method & kApplyNext) == 0) return verification_failed(app);
  for (++index;; ++index) {
    if (index >= rule_count(app)) return verification_failed(app);
    rule = rule_at(app, index);
    // A rule whose condition is not met is passed over without looking at its apply-next bit,
    // since it was not tried.
    if (!applies(app, rule.condition)) continue;
    switch (rule.kind()) {
      case 0x00:
        return verification_failed(app);
      case 0x03:
      case 0x05:
        cv_set(app, kCvSignature);
        [[fallthrough]];
      case 0x01:
      case 0x04:
        // With no tries left the PIN cannot be asked for, so the rule counts as failed and its
        // apply-next bit decides below.
        if (app.pin_tries != 0) {
          cv_set(app, kCvEnterPin);
          cvmr_rule(app, rule);
          // An earlier PIN result must not satisfy this rule; amgEmvSetPinandVerify has to set it
          // anew.
          zuk::sim::emv_kernel().pin_ok = false;
          return;
        }
        break;
      // The online PIN also waits for the terminal: the state is left at verifying until the next
      // call reports CV_OK, CV_KO or a bypass.
      case 0x02:
        cv_set(app, kCvOnlinePin);
        cvmr_rule(app, rule);
        return;
      case 0x1E:
        cv_set(app, kCvSignature);
        cvmr_rule(app, rule);
        return verification_succeeded(app);
      case 0x1F:
        return verification_succeeded(app);
      default:
        // An unknown method is noted in the TVR and then treated like any other failed rule.
        item_set_bits(app.tvr, 2, kTvrUnknownCvm);
        break;
    }
    if ((rule.method & kApplyNext) == 0) return verification_failed(app);
  }
}

bool offline_pin_method(std::uint8_t kind) { return kind == 0x01 || kind == 0x03 || kind == 0x04 || kind == 0x05; }

// A later call, while verifying: what the terminal did about the rule.
std::int16_t continue_verification(icc_app& app, amgEMVCVEntryOption_t option) {
  Rule rule{};
  // The walk pauses on PIN rules alone, kinds 0x01 to 0x05, so a follow-up call at any other rule
  // is out of order.
  if (current_rule(app, rule) == nullptr || rule.kind() < 0x01 || rule.kind() > 0x05) return AMG_ERR_CALLS_SEQUENCE;
  switch (option) {
    case CV_BYPASSED:
    case CV_KO:
      item_set_bits(app.tvr, 2, kTvrPinNotEntered);
      find_next_cvm(app);
      cvmr_result(app, kCvmrFailed);
      return 0;
    case CV_OFFLINEPIN:
      if (rule.kind() == 0x02) return AMG_ERR_CALLS_SEQUENCE;
      // The PIN itself was compared earlier, in amgEmvSetPinandVerify; this call only acts on the
      // stored outcome.
      if (zuk::sim::emv_kernel().pin_ok) {
        cv_set(app, kCvEnterPin | kCvDone);
        // Kinds 0x03 and 0x05 combine the PIN with a signature, so the terminal is told to take
        // one as well.
        if (rule.kind() == 0x03 || rule.kind() == 0x05) cv_set(app, kCvSignature);
        emv_set_state(zuk::sim::kEmvVerified);
        item_set_bits(app.tsi, 0, kTsiCvmPerformed);
        cvmr_result(app, kCvmrSuccessful);
        return 0;
      }
      cv_set(app, kCvWrongPin);
      cvmr_result(app, kCvmrFailed);
      // A wrong PIN is counted here. Starting from 3 tries, the first leaves 2 and asks again, the
      // second leaves 1 and adds the last-try flag, and the third leaves 0, sets the try-limit bit
      // and moves on to the next rule.
      if (app.pin_tries != 0) --app.pin_tries;
      if (app.pin_tries != 0) {
        cv_set(app, kCvEnterPin);
        if (app.pin_tries == 1) cv_set(app, kCvLastTry);
        return 0;
      }
      item_set_bits(app.tvr, 2, kTvrPinTryLimit);
      find_next_cvm(app);
      return 0;
    case CV_OK:
      // For the online PIN, CV_OK closes the rule as successful, and the TVR records that a PIN
      // was entered for online checking.
      if (rule.kind() == 0x02) {
        verification_succeeded(app);
        item_set_bits(app.tvr, 2, kTvrOnlinePin);
        cvmr_result(app, kCvmrSuccessful);
      } else {
        find_next_cvm(app);
      }
      return 0;
    default:
      return AMG_ERR_CALLS_SEQUENCE;
  }
}

}  // namespace

std::int16_t amgEmvCardHolderVerification(amgEMVCVEntryOption_t EntryOption, const std::uint8_t* DOL,
                                          const std::uint8_t* TLVtoEMV, std::uint16_t Size_TLVtoAppli,
                                          std::uint8_t* TLVtoAppli, std::uint16_t Size_DObjListEMV,
                                          std::uint8_t* DObjListEMV) {
  // The terminal's objects are required on the initial call and may be null on later ones.
  const bool args = DOL != nullptr && TLVtoAppli != nullptr && DObjListEMV != nullptr && Size_TLVtoAppli >= 2 &&
                    Size_DObjListEMV >= 2 && EntryOption <= CV_OK && (EntryOption != CV_INITIAL || TLVtoEMV);
  if (const std::int16_t rc = emv_step_check(args, zuk::sim::kEmvPrepared, zuk::sim::kEmvClosed); rc != 0) return rc;
  // The initial call starts from the prepared state, and each follow-up needs a walk that is still
  // waiting.
  const int expected = EntryOption == CV_INITIAL ? zuk::sim::kEmvPrepared : zuk::sim::kEmvVerifying;
  if (emv_state() != expected) return AMG_ERR_CALLS_SEQUENCE;

  icc_app& app = emv_app();
  for (std::uint8_t& b : item_bytes(app.cv)) b = 0;
  if (EntryOption == CV_INITIAL) {
    // A card without rules ends verification at once, with neither the TVR failure bit nor the TSI
    // performed bit set.
    if (rule_count(app) == 0) {
      cv_set(app, kCvDone);
      emv_set_state(zuk::sim::kEmvVerified);
    } else {
      // The walk increments the index before using it, so -1 makes rule 0 the first one looked at.
      app.txn.index = -1;
      emv_set_state(zuk::sim::kEmvVerifying);
      app.pin_tries = app.pin_tries_init;
      find_next_cvm(app);
    }
  } else if (const std::int16_t rc = continue_verification(app, EntryOption); rc != 0) {
    return rc;
  }
  const std::int16_t rc = zuk::sim::fill_tags(app, zuk::sim::caller_buffer(DOL), {TLVtoAppli, Size_TLVtoAppli}, true);
  // The request list is returned empty, as two zero bytes.
  DObjListEMV[0] = DObjListEMV[1] = 0;
  return rc;
}

// Compares the entered PIN with the card's and stores the outcome. State and try counter stay as
// they are until the terminal calls amgEmvCardHolderVerification with CV_OFFLINEPIN.
std::int16_t amgEmvSetPinandVerify(std::uint8_t* PinCode, psyPid_t /*applPid*/) {
  constexpr std::size_t kMinPin = 4, kMaxPin = 12;
  // The input is tag DF 20, a length of 4 to 12, then ASCII digits: DF 20 04 31 32 33 34 is the
  // PIN 1234. The tests run in order, so the length is not read unless the tag matches.
  bool args = PinCode != nullptr && PinCode[0] == 0xDF && PinCode[1] == 0x20 && PinCode[2] >= kMinPin &&
              PinCode[2] <= kMaxPin;
  const std::string_view digits =
      args ? std::string_view(reinterpret_cast<const char*>(PinCode + 3), PinCode[2]) : std::string_view{};
  args = args && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  const std::int16_t rc = zuk::sim::emv_step_check(args, zuk::sim::kEmvVerifying, zuk::sim::kEmvVerifying);
  // Too early is a missing step, as for every step; after verification a
  // PIN is out of sequence.
  if (rc == AMG_FUNCTION_ALREADY_PERFORMED) return AMG_ERR_CALLS_SEQUENCE;
  if (rc != 0) return rc;
  SetFullDebug();
  icc_app& app = emv_app();
  Rule rule{};
  if (current_rule(app, rule) == nullptr || !offline_pin_method(rule.kind())) return AMG_ERR_CALLS_SEQUENCE;
  const tlv* pin = app.pin;
  // Length and digits must both agree. An application without a stored PIN rejects whatever is
  // entered.
  const bool ok = pin != nullptr && std::string_view(reinterpret_cast<const char*>(pin->value.get()), pin->length) == digits;
  zuk::sim::emv_kernel().pin_ok = ok;
  if (ok) {
    AddApdu(zuk::sim::kApduVerify, 0x90, 0x00);
  } else {
    // The second status byte shows the tries left after this failure, although the counter is
    // lowered later: with pin_tries at 3 it is 0xBF + 3 = 0xC2, two left.
    AddApdu(zuk::sim::kApduVerify, 0x63, static_cast<std::uint8_t>(0xBF + app.pin_tries));
  }
  return 0;
}
