// From terminal risk management to the outcome: validation, the card's
// action analysis, online authorisation and completion, and the verdict the
// page reads.
#include <array>
#include <string>

#include "browser/parsers/icc/icc_emv_data.h"
#include "browser/parsers/icc/icc_flow.h"
#include "varlib/card_data.h"

namespace {

// The type of a cryptogram is in the top two bits of its information byte: 0x88 masked with 0xC0
// gives 0x80, an ARQC.
constexpr std::uint8_t kCidClass = 0xC0;
constexpr std::uint8_t kTc = 0x40;
constexpr std::uint8_t kArqc = 0x80;
constexpr std::uint8_t kAac = 0x00;

struct TvrReason {
  int bit;  // in the 40-bit TVR, from the least significant bit of its last byte
  const char* text;
};
constexpr std::array<TvrReason, 9> kTvrReasons{{
    {36, "Card appears on terminal exception file"},
    {31, "ICC and terminal have different application versions"},
    {30, "Expired application"},
    {29, "Application not yet effective"},
    {28, "Requested service not allowed for card product"},
    {21, "PIN Try Limit exceeded"},
    {15, "Transaction exceeds floor limit"},
    {14, "Lower consecutive offline limit exceeded"},
    {13, "Upper consecutive offline limit exceeded"},
}};

constexpr std::uint16_t kOutcomeTags[] = {0x95, 0x9F10, 0x9F26, 0x9F27, 0x9F34, 0x9F36, 0x9F37, 0xDF31, 0x9B, 0x8A};

// Bit 36 lies in v[4 - 4], the first byte, at position 4, which is mask 0x10.
bool tvr_bit(const std::uint8_t (&v)[5], int bit) { return (v[4 - bit / 8] >> (bit % 8)) & 1; }

// "Not Authorized" and every TVR reason the action codes in force name: the
// online codes after an online process, the default ones when it could not
// run, else the denial ones.
std::string reject_reason(const _icc_parser_obj& p) {
  // Picks the terminal's and the card's action codes as a pair, so both belong to the same stage.
  const used_tags_from_icc& t = p.used_tags;
  const emv_card_provider& prov = p.emvCardProvider;
  const std::uint8_t* tac = prov.tac_denial;
  const icc_fixed<5>* iac = &t.IacDenial;
  // Stands in for issuer codes the card did not give. With 0xFF every bit set in the TVR counts,
  // with 0x00 only those the terminal's codes name: a TVR byte of 0x80 against a terminal code of
  // 0x00 gives 0x80 after an online process but 0x00 for denial.
  std::uint8_t missing_iac = 0x00;
  if (t.OnlineProcessStatus == 1) {
    tac = prov.tac_online;
    iac = &t.IacOnline;
    missing_iac = 0xFF;
  } else if (t.OnlineProcessStatus == 2) {
    tac = prov.tac_default;
    iac = &t.IacDefault;
    missing_iac = 0xFF;
  }
  std::string reason = "Not Authorized";
  if (!t.Tvr.present) return reason;
  std::uint8_t codes[5];
  for (int i = 0; i < 5; ++i) {
    const std::uint8_t issuer = iac->present ? iac->value[i] : missing_iac;
    codes[i] = static_cast<std::uint8_t>((tac[i] | issuer) & t.Tvr.value[i]);
  }
  for (const TvrReason& r : kTvrReasons)
    if (tvr_bit(codes, r.bit)) reason += std::string("\n") + r.text;
  return reason;
}

// One call of the two-call action analysis, its answer read back.
int action_analysis_phase(_icc_parser_obj& p, std::uint8_t phase, std::initializer_list<uint16_t> answers,
                          std::span<const std::uint16_t> back) {
  // Both lists must be ready before the kernel call, which reads them. The call also refills
  // DObjListEMV with the kernel's next requests, which answer_kernel_requests() answers for the
  // call after it. The answer is analysed only when the kernel succeeds.
  p.CardActionAnalysisPhase = phase;
  int rc = answer_kernel_requests(answers);
  if (rc == 0) rc = ask_back(back);
  if (rc != 0) return ICC_ERR_ACTION_ANALYSIS;
  {
    KernelCall call;
    rc = EmvActionAnalysis(p.DObjListAppli, p.TLVCollectionEMV, sizeof p.TLVCollectionAppli, p.TLVCollectionAppli,
                           sizeof p.DObjListEMV, p.DObjListEMV);
  }
  if (rc != 0) return error_emv_to_iccemv_convert(rc, ICC_ERR_KERNEL_ACTION_ANALYSIS);
  analyze_answer();
  return 0;
}

}  // namespace

// Building the input and the kernel call fail with different codes, so the caller can tell which
// went wrong.
int transaction_validation(bool with_floor_limit) {
  _icc_parser_obj& p = *g_icc_parser;
  int rc = answer_kernel_requests({0xDF42});
  if (rc == 0) {
    static constexpr std::uint16_t kRisk[] = {0x81, 0x9F04, 0xDF26, 0xDF25, 0xDF1C, 0x9F1B};
    // Without the floor limit the last tag, 0x9F1B, is dropped, so it must stay at the end of
    // kRisk.
    rc = transaction_buffer_build(std::span(kRisk).first(with_floor_limit ? 6 : 5));
  }
  if (rc != 0) return ICC_ERR_VALIDATION;
  KernelCall call;
  rc = EmvTransactionValidation(p.transaction_data_buf, p.DObjListAppli, p.TLVCollectionEMV, sizeof p.TLVCollectionAppli,
                                p.TLVCollectionAppli, sizeof p.DObjListEMV, p.DObjListEMV);
  return error_emv_to_iccemv_convert(rc, ICC_ERR_KERNEL_VALIDATION);
}

// Runs both phases, adjusting the requested cryptogram between them. The page must have set a
// proposed verdict; without one the kernel is not called.
int transaction_action_analysis() {
  _icc_parser_obj& p = *g_icc_parser;
  const std::string proposed = icc_read_text("card.parser.proposed_verdict");
  if (proposed.empty()) return ICC_ERR_ACTION_ANALYSIS;
  static constexpr std::uint16_t kPhase1Back[] = {0xDF29, 0xDF31};
  if (const int rc = action_analysis_phase(p, 1, {0xDF30}, kPhase1Back); rc != 0) return rc;
  // Cancelling always asks for 0x00, a decline. Otherwise the page can only send an offline
  // approval online: 0x40 becomes 0x80 unless it proposed "offline", while 0x00 and 0x80 stay as
  // they are.
  if (p.TransControlStatus == 1)
    p.used_tags.GenerateAcCtrl = 0;
  else if (p.used_tags.GenerateAcCtrl == kTc && proposed != "offline")
    p.used_tags.GenerateAcCtrl = kArqc;
  // Must be taken before the second phase, whose answer may bring a cryptogram of its own.
  const bool had_cid = p.used_tags.Cid.present;
  if (const int rc = action_analysis_phase(p, 2, {0xDF30, 0xDF29, 0xDF42}, kOutcomeTags); rc != 0) return rc;
  return second_cryptogram_check(p.used_tags, had_cid);
}

int second_cryptogram_check(const used_tags_from_icc& u, bool had_cid) {
  return had_cid && u.Cid.present && (u.Cid.value[0] & kCidClass) == kCidClass ? ICC_ERR_CARD_LOGIC : 0;
}

// The mask is wider than kCidClass, so only 0x40 to 0x4F count as a TC here. A card that gave no
// information byte passes.
int terminal_decision_check(const used_tags_from_icc& u) {
  return u.TermDecision != 1 && u.Cid.present && (u.Cid.value[0] & 0xF0) == kTc ? ICC_ERR_REJECT : 0;
}

// Closes the payment on success and failure alike, so callers go on only with the data already
// read back into the object.
int transaction_completion() {
  _icc_parser_obj& p = *g_icc_parser;
  static constexpr std::uint16_t kCompletionData[] = {0xDF39, 0xDF16, 0x8A, 0x89, 0x71, 0x72, 0x91};
  static constexpr std::uint16_t kCompletionBack[] = {0x95,   0x9F10, 0x9F26, 0x9F27, 0x9F34, 0x9F36,
                                                      0x9F37, 0xDF11, 0xDF31, 0x9B,   0xDF42, 0x8A};
  int rc = transaction_buffer_build(kCompletionData);
  if (rc == 0) rc = ask_back(kCompletionBack);
  if (rc != 0) {
    payment_transaction_close();
    return ICC_ERR_COMPLETION;
  }
  // A TC is requested unless the online process ran and the result is 0. An unreadable
  // payment.txn_result also reads as 0 and so asks for a decline.
  std::uint8_t crypto = kTc;
  if (p.used_tags.OnlineProcessStatus == 1 && icc_read_int("payment.txn_result") == 0) crypto = kAac;
  {
    KernelCall call;
    rc = EmvTransactionCompletion(crypto, p.transaction_data_buf, p.DObjListAppli, p.TLVCollectionEMV,
                                  sizeof p.TLVCollectionAppli, p.TLVCollectionAppli);
  }
  if (rc == 0) analyze_answer();
  payment_transaction_close();
  return error_emv_to_iccemv_convert(rc, ICC_ERR_KERNEL_COMPLETION);
}

// Turns the card's cryptogram into the page's verdict: TC is offline, ARQC is online, and anything
// else, including no cryptogram or class 0xC0, is a reject.
int fill_transaction_variables() {
  _icc_parser_obj& p = *g_icc_parser;
  static constexpr std::uint16_t kWithCode[] = {0x95, 0x9F10, 0x9F26, 0x9F27, 0x9F34, 0x9F36, 0x9F37, 0xDF11, 0x9B, 0x8A};
  // Leaves out 0x8A, which must therefore stay last in kWithCode.
  const bool keep_code = p.used_tags.OnlineProcessStatus == 1 && p.used_tags.TermDecision == kArqc;
  if (const int rc = update_variables(std::span(kWithCode).first(keep_code ? 9 : 10)); rc != 0) return rc;
  const std::uint8_t cid = p.used_tags.Cid.present ? static_cast<std::uint8_t>(p.used_tags.Cid.value[0] & kCidClass) : kAac;
  if (cid == kTc) {
    payment_transaction_close();
    return icc_card_set_verdict(3);
  }
  // The one outcome that leaves the payment open; exec_icc_auth() accepts only the state set here.
  if (cid == kArqc) {
    p.state = RISK_MGM_STATE;
    return icc_card_set_verdict(2);
  }
  // Built before the close, so the text does not depend on what closing leaves in the object.
  const std::string reason = reject_reason(p);
  payment_transaction_close();
  if (icc_write_text("card.parser.verdict", "reject") != 0 || icc_write_text("card.parser.reject_reason", reason.c_str()) != 0)
    return ICC_ERR_SET_VERDICT;
  return 0;
}

// Serves two moments: the first analysis, and a second call after an "online" verdict when the
// page reports through cvbr.econn that no connection was made.
int exec_icc_risk_mgmt(int, uint32_t*) {
  _icc_parser_obj* p = g_icc_parser;
  if (p == nullptr) return ICC_ERR_INTERNAL;
  if (const int rc = icc_check_card(); rc != 0) return return_errcode(rc);
  int rc = 0;
  // A refusal for the wrong state is told through the verdict; the command itself returns 0 if the
  // verdict could be written.
  if (p->state == NO_TRANSACTION) {
    icc_write_int("cvbr.econn", 0);
    rc = icc_card_set_verdict(ICC_ERR_REJECT);
  } else if (p->state != RISK_MGM_STATE) {
    rc = icc_card_set_verdict(ICC_ERR_INCONSISTENT);
  } else if (icc_read_int("cvbr.econn") != 0) {
    // No connection for going online: complete offline with the default codes.
    icc_write_int("cvbr.econn", 0);
    p->used_tags.OnlineProcessStatus = 2;
    rc = transaction_completion();
    if (rc == 0) rc = fill_transaction_variables();
  } else {
    rc = transaction_validation(true);
    if (rc == 0) rc = transaction_action_analysis();
    if (rc == 0) rc = terminal_decision_check(p->used_tags);
    if (rc == 0) rc = fill_transaction_variables();
    // rc keeps the original error, so return_errcode() still closes the payment.
    if (rc != 0) icc_card_set_verdict(rc);
  }
  // Runs after failures too, without 0x8A; its own result is dropped so that rc remains the
  // answer.
  update_variables(std::span(kOutcomeTags).first(9));
  return return_errcode(rc);
}

int exec_icc_auth(int, uint32_t*) {
  _icc_parser_obj* p = g_icc_parser;
  if (p == nullptr) return ICC_ERR_INTERNAL;
  if (p->state != RISK_MGM_STATE) return icc_card_set_verdict(ICC_ERR_INCONSISTENT);
  if (const int rc = icc_check_card(); rc != 0) return return_errcode(rc);
  // Must be set before completion, which uses it to choose the cryptogram, and before the verdict,
  // whose reject text depends on it.
  p->used_tags.OnlineProcessStatus = static_cast<std::uint8_t>(icc_read_int("payment.emv.result_of_online_process"));
  int rc = transaction_completion();
  if (rc == 0) rc = fill_transaction_variables();
  if (rc != 0) icc_card_set_verdict(rc);
  return return_errcode(rc);
}

// Only a payment past final selection or risk management is declined through the kernel; in other
// states closing and clearing is enough.
int exec_icc_cancel_transaction(int, uint32_t*) {
  _icc_parser_obj* p = g_icc_parser;
  if (p == nullptr) return ICC_ERR_INTERNAL;
  if (p->state != RISK_MGM_STATE && p->state != FIN_SEL_APP_STATE) {
    payment_transaction_close();
    VarlibClearCardData();  // a cancelled payment's card data goes with it
    return 0;
  }
  p->TransControlStatus = 1;
  int rc = transaction_validation(false);
  if (rc == 0) rc = transaction_action_analysis();
  if (rc == 0) rc = fill_transaction_variables();
  // Reset whatever the result, or the next action analysis on this object would also be forced to
  // decline.
  p->TransControlStatus = 0;
  // Needed here as well because a failed step or an online outcome does not close the payment on
  // its own.
  payment_transaction_close();
  VarlibClearCardData();
  return rc;
}
