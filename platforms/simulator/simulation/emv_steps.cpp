// The transaction steps around the decision: the context, the preparation,
// data authentication, validation and completion.
#include <algorithm>
#include <array>
#include <optional>

#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/simulator/simulation/emv_decision.h"
#include "platforms/simulator/simulation/emv_kernel_state.h"
#include "platforms/simulator/simulation/emv_tlv.h"
#include "platforms/simulator/simulation/emv_trace.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "utils/common/calendar.h"

namespace {

using zuk::sim::caller_buffer;
using zuk::sim::emv_app;
using zuk::sim::emv_set_state;
using zuk::sim::emv_state;
using zuk::sim::emv_step_check;
using zuk::sim::fill_tags;
using zuk::sim::item_bytes;
using zuk::sim::item_set_bits;
using zuk::sim::read_tlvs;
using zuk::sim::RequiredTags;

// What the kernel asks of the terminal for the transaction: length 27,
// then the tags.
constexpr std::array<std::uint8_t, 29> kTransactionRequest{
    0x00, 0x1B, 0x81, 0x9A, 0x9C, 0x5F, 0x2A, 0x9F, 0x02, 0x9F, 0x03, 0x9F, 0x04, 0x9F, 0x1A, 0x9F,
    0x1B, 0xDF, 0x03, 0xDF, 0x04, 0xDF, 0x05, 0xDF, 0x07, 0xDF, 0x08, 0xDF, 0x09};
constexpr std::uint8_t kOwnTagPrefix = 0xDF;
constexpr std::uint8_t kOnlineResultUnable = 2;

// Neither list writer knows the size of its target. The callers check it first: 2 bytes for the
// empty list, 29 for kTransactionRequest.
void write_list(std::uint8_t* list, std::span<const std::uint8_t> bytes) { std::copy(bytes.begin(), bytes.end(), list); }
void write_empty_list(std::uint8_t* list) { write_list(list, std::array<std::uint8_t, 2>{0, 0}); }

// Hands the current state to read_tlvs, so a step must read its data before it moves the state on.
std::int16_t read_buffer(const std::uint8_t* buffer, RequiredTags* required = nullptr) {
  return read_tlvs(emv_app(), caller_buffer(buffer), required, emv_state());
}

std::int16_t answer(const std::uint8_t* dol, std::uint16_t size, std::uint8_t* out, bool ch = false) {
  return fill_tags(emv_app(), caller_buffer(dol), {out, size}, ch);
}

// The terminal data's own requirements are reported as the terminal's.
std::int16_t terminal_data(std::int16_t rc) {
  // Other errors pass through unchanged; this renames the absence of required data and nothing
  // else.
  return rc == AMG_ERR_ABSENCE_REQ_DATA ? AMG_ERR_MISSING_MANDATORY_TERM_DATA : rc;
}

bool preparation_args(const std::uint8_t* DOL, const std::uint8_t* TLVtoEMV, std::uint16_t Size_TLVtoAppli,
                      const std::uint8_t* TLVtoAppli, std::uint16_t Size_DObjListEMV, const std::uint8_t* DObjListEMV) {
  return DOL != nullptr && TLVtoEMV != nullptr && TLVtoAppli != nullptr && DObjListEMV != nullptr &&
         Size_TLVtoAppli >= 2 && Size_DObjListEMV >= kTransactionRequest.size();
}

// A BCD YYMMDD date as one number that orders dates, its two-digit year
// read as EMV reads it (so 991231 lies before 000101); none for a date of
// another length.
std::optional<int> emv_date_key(std::span<const std::uint8_t> yymmdd) {
  if (yymmdd.size() != 3) return std::nullopt;
  // One BCD byte to a number: 0x25 gives 2 * 10 + 5 = 25.
  const auto two_digits = [](std::uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); };
  // With 2025 as the full year, the bytes 25 12 31 give 20250000 + 1200 + 31 = 20251231, so a
  // plain comparison of two keys orders the dates.
  return emv_full_year(two_digits(yymmdd[0])) * 10000 + two_digits(yymmdd[1]) * 100 + two_digits(yymmdd[2]);
}

}  // namespace

std::int16_t amgEmvInitContext(const char* /*SMCChannel*/, std::uint8_t OwnTagPrefix, std::uint8_t* CardAnswer,
                               const std::uint8_t* ApplicationData, const std::uint8_t* TransactionData,
                               std::uint8_t /*NbProprietaryTags*/, std::uint8_t* /*ProprietaryTags*/,
                               std::uint16_t Size_DObjListEMV, std::uint8_t* DObjListEMV) {
  const bool args = CardAnswer != nullptr && ApplicationData != nullptr && TransactionData != nullptr &&
                    DObjListEMV != nullptr && OwnTagPrefix == kOwnTagPrefix && Size_DObjListEMV >= 2;
  // First and last are the same state: the context starts right after the final selection, and a
  // second call needs a new selection.
  if (const std::int16_t rc = emv_step_check(args, zuk::sim::kEmvSelected, zuk::sim::kEmvSelected); rc != 0)
    return rc;
  RequiredTags application{0x9A,   0x9F09, 0x9F1A, 0x9F1B, 0xDF07, 0xDF08,
                           0xDF09, 0xDF15, 0xDF16, 0x9F33, 0x9F35, 0x9F40};
  // Both buffers are read before the counter goes up, so a call refused for missing data uses up
  // no transaction number.
  if (const std::int16_t rc = read_buffer(ApplicationData, &application); rc != 0) return terminal_data(rc);
  RequiredTags transaction{0x5F2A};
  if (const std::int16_t rc = read_buffer(TransactionData, &transaction); rc != 0) return terminal_data(rc);

  icc_app& app = emv_app();
  SetFullDebug();
  // The transaction counter counts up, big-endian.
  const auto atc = item_bytes(app.atc);
  for (auto it = atc.rbegin(); it != atc.rend(); ++it) {
    // The carry moves left just when a byte wraps to 0: 00 FF becomes 01 00, while 01 04 stops at
    // 01 05. A counter of all FF starts again at zero.
    if (++*it != 0) break;
  }
  // A new transaction on the same card starts from clean results; its
  // unpredictable number is drawn at its first cryptogram.
  for (tlv* item : {app.tvr, app.tsi, app.un}) {
    for (std::uint8_t& b : item_bytes(item)) b = 0;
  }
  // Has to follow the loop above, which would wipe the bit again. amgEmvDataAuthentication takes
  // it away.
  if (const auto tvr = item_bytes(app.tvr); !tvr.empty()) tvr[0] = 0x80;  // offline data authentication not performed
  emv_set_state(zuk::sim::kEmvContext);
  write_empty_list(DObjListEMV);
  AddApdu(zuk::sim::kApduGetProcessingOptions, 0x90, 0x00);
  return 0;
}

std::int16_t amgEmvTransactionPreparation(const std::uint8_t* DOL, const std::uint8_t* TLVtoEMV,
                                          std::uint16_t Size_TLVtoAppli, std::uint8_t* TLVtoAppli,
                                          std::uint16_t Size_DObjListEMV, std::uint8_t* DObjListEMV) {
  const bool args = preparation_args(DOL, TLVtoEMV, Size_TLVtoAppli, TLVtoAppli, Size_DObjListEMV, DObjListEMV);
  if (const std::int16_t rc = emv_step_check(args, zuk::sim::kEmvContext, zuk::sim::kEmvContext); rc != 0) return rc;
  if (const std::int16_t rc = read_buffer(TLVtoEMV); rc != 0) return terminal_data(rc);
  // The state moves on after the input and the answer have both succeeded, so a failed preparation
  // can be called again.
  if (const std::int16_t rc = answer(DOL, Size_TLVtoAppli, TLVtoAppli); rc != 0) return rc;
  SetFullDebug();
  write_list(DObjListEMV, kTransactionRequest);
  emv_set_state(zuk::sim::kEmvPrepared);
  emv_app().txn.action_analysis_step = 0;
  // Emptied before this step's own commands are added; the other way round they would be lost.
  EmptyApduList();
  AddApdu(zuk::sim::kApduGetProcessingOptions, 0x90, 0x00);
  AddApdu(zuk::sim::kApduReadRecord, 0x90, 0x00);
  return 0;
}

std::int16_t amgEmvDataAuthentication(const std::uint8_t* DOL, const std::uint8_t* TLVtoEMV,
                                      std::uint16_t Size_TLVtoAppli, std::uint8_t* TLVtoAppli,
                                      std::uint16_t Size_DObjListEMV, std::uint8_t* DObjListEMV) {
  const bool args = preparation_args(DOL, TLVtoEMV, Size_TLVtoAppli, TLVtoAppli, Size_DObjListEMV, DObjListEMV);
  // Allowed from preparation up to a closed context, and the state is left alone, so this step
  // does not hold up or advance the others.
  if (const std::int16_t rc = emv_step_check(args, zuk::sim::kEmvPrepared, zuk::sim::kEmvClosed); rc != 0) return rc;
  SetFullDebug();
  if (const std::int16_t rc = read_buffer(TLVtoEMV); rc != 0) return rc;
  if (const std::int16_t rc = answer(DOL, Size_TLVtoAppli, TLVtoAppli); rc != 0) return rc;
  write_list(DObjListEMV, kTransactionRequest);
  icc_app& app = emv_app();
  // Clears the 0x80 that amgEmvInitContext set, and the matching bit in the TSI records that the
  // authentication took place.
  if (const auto tvr = item_bytes(app.tvr); !tvr.empty()) tvr[0] = 0;
  if (const auto tsi = item_bytes(app.tsi); !tsi.empty()) tsi[0] = 0x80;  // offline data authentication performed
  return 0;
}

std::int16_t amgEmvTransactionValidation(const std::uint8_t* LastTransactionInfo, const std::uint8_t* DOL,
                                         const std::uint8_t* TLVtoEMV, std::uint16_t Size_TLVtoAppli,
                                         std::uint8_t* TLVtoAppli, std::uint16_t Size_DObjListEMV,
                                         std::uint8_t* DObjListEMV) {
  const bool args = LastTransactionInfo != nullptr && DOL != nullptr && TLVtoEMV != nullptr &&
                    TLVtoAppli != nullptr && DObjListEMV != nullptr && Size_TLVtoAppli >= 2 && Size_DObjListEMV >= 2;
  if (const std::int16_t rc = emv_step_check(args, zuk::sim::kEmvVerified, zuk::sim::kEmvVerified); rc != 0)
    return rc;
  if (const std::int16_t rc = read_buffer(LastTransactionInfo); rc != 0) return rc;
  if (const std::int16_t rc = read_buffer(TLVtoEMV); rc != 0) return rc;
  icc_app& app = emv_app();
  // Taken from the terminal data read so far. If it is not three bytes long there is no key, and
  // both date checks are passed over.
  const auto today = emv_date_key(app.txn.date);
  for (std::size_t i = 0; i < app.tags_num; ++i) {
    const tlv& item = app.tags[i];
    if (item.tag != 0x5F24 && item.tag != 0x5F25) continue;
    const auto date = emv_date_key({item.value.get(), item.length});
    if (!date || !today) continue;
    // Both comparisons are strict, so the day itself is still valid: an expiry of 251231 sets
    // nothing on 251231 and sets the bit on 260101. The effective date works the same way in the
    // other direction.
    if (item.tag == 0x5F24 && *date < *today) item_set_bits(app.tvr, 1, 0x40);  // expired
    if (item.tag == 0x5F25 && *date > *today) item_set_bits(app.tvr, 1, 0x20);  // not yet effective
  }
  if (app.txn.found_in_hcl != 0) item_set_bits(app.tvr, 0, 0x10);  // card in the exception file
  // Moved on before the answer is filled, so validation is not repeated even if the answer fails;
  // the empty list is written in that case too.
  emv_set_state(zuk::sim::kEmvValidated);
  const std::int16_t rc = answer(DOL, Size_TLVtoAppli, TLVtoAppli);
  write_empty_list(DObjListEMV);
  return rc;
}

std::int16_t amgEmvTransactionCompletion(std::uint8_t CryptoType, const std::uint8_t* LastTransactionInfo,
                                         const std::uint8_t* DOL, const std::uint8_t* TLVtoEMV,
                                         std::uint16_t Size_TLVtoAppli, std::uint8_t* TLVtoAppli) {
  const bool args = LastTransactionInfo != nullptr && DOL != nullptr && TLVtoEMV != nullptr &&
                    TLVtoAppli != nullptr && Size_TLVtoAppli >= 2;
  // Declining needs no cryptogram asked before, only a selected
  // application; approving needs the cryptogram.
  const int first = CryptoType == 0 ? zuk::sim::kEmvNoPayment : zuk::sim::kEmvArqc;
  if (const std::int16_t rc = emv_step_check(args, first, zuk::sim::kEmvTc); rc != 0) return rc;
  // Before selection no application is selected, whatever one a payment
  // before left behind.
  if (emv_state() < zuk::sim::kEmvSelected) return AMG_ERR_CARD_PROCESSING;
  // In kEmvTc the payment was approved offline and there is no online result to ask for. In the
  // other states, early declines included, the terminal must send 0xDF39.
  if (emv_state() == zuk::sim::kEmvTc) {
    if (const std::int16_t rc = read_buffer(TLVtoEMV); rc != 0) return rc;
  } else {
    RequiredTags online_result{0xDF39};
    if (const std::int16_t rc = read_buffer(TLVtoEMV, &online_result); rc != 0) return rc;
  }
  SetFullDebug();
  icc_app& app = emv_app();
  if (emv_state() == zuk::sim::kEmvArqc) {
    // Any result but "unable" counts as an answer from the issuer, so its authentication is
    // recorded, and a decline then marks it as failed in the fifth TVR byte.
    if (app.txn.online_result != kOnlineResultUnable) {
      item_set_bits(app.tsi, 0, 0x10);                       // issuer authentication performed
      if (CryptoType == 0) item_set_bits(app.tvr, 4, 0x40);  // issuer authentication failed
    } else if (CryptoType != 0) {
      // The terminal wants to approve without having reached the issuer. A strict online policy
      // refuses outright; otherwise the verdict goes in as ICC_OFFLINE, since process_tvr applies
      // the default codes to no other. The denial codes are tested again on the way.
      if (app.policy == ICC_POLICY_ONLINE_STRICT ||
          zuk::sim::process_tvr(app, ICC_OFFLINE, true) == ICC_DECLINE)
        CryptoType = 0;
    }
  }
  // Written after CryptoType is final, because an approval may have just become a decline, and
  // before generate_ac, which reads it to decide whether to fill td.
  if (const auto cid = item_bytes(app.cid); !cid.empty()) cid[0] = CryptoType != 0 ? zuk::sim::kCidTc : zuk::sim::kCidAac;
  app.txn.generate_ac_control = CryptoType;
  zuk::sim::generate_ac(app);
  // Set before the answer is filled: the cryptogram is already made, so a second completion is
  // refused even when the answer returns an error.
  emv_set_state(zuk::sim::kEmvFinished);
  return answer(DOL, Size_TLVtoAppli, TLVtoAppli);
}
