// Cardholder verification: the kernel walks the card's CVM list one method
// at a time; the page carries out each method and reports how it went.
#include <array>
#include <algorithm>
#include <string>

#include "browser/parsers/hot_card.h"
#include "browser/parsers/icc/icc_flow.h"
#include "browser/parsers/icc/icc_string_list.h"
#include "browser/parsers/icc/icc_trace.h"
#include "browser/parsers/icc/icc_version.h"

namespace {

// Runs cardholder verification as a dialogue between page and kernel through card.parser.cvm and
// card.parser.cvr. exec_icc_cvm_get turns the page's report on the last method into a kernel entry
// option and publishes the next method. For an offline PIN, exec_icc_verify calls the kernel and
// writes the outcome that the next exec_icc_cvm_get reports. Once the kernel flags the end of the
// list, cvm_list_end makes the following exec_icc_cvm_get move on to RISK_MGM_STATE without
// another verification call.
enum cvm { cvm_no_other_cvm = 0, cvm_no_need_verify = 1, cvm_pin_offline_verify = 2, cvm_pin_online_verify = 3 };
enum cvr { cvr_ok = 0, cvr_ok_msg = 1, cvr_failed = 2, cvr_bypassed = 3, cvr_pin_tries = 4 };

constexpr enum_to_str _cvm_to_str[] = {{0, ""}, {1, "no_cv"}, {2, "pin"}, {3, "pin_online"}, {-1, nullptr}};
constexpr enum_to_str _cvr_to_str[] = {{0, "ok"},      {1, "ok_msg"},    {2, "failed"},
                                       {3, "bypassed"}, {4, "pin_tries"}, {-1, nullptr}};

// Kernel output, first byte.
constexpr std::uint8_t kListEnd = 0x01;
constexpr std::uint8_t kSignature = 0x02;
constexpr std::uint8_t kPinOnline = 0x04;
constexpr std::uint8_t kPinOffline = 0x08;
constexpr std::uint8_t kPinTries = 0x10;
constexpr std::uint8_t kLastAttempt = 0x20;
constexpr std::uint8_t kOkMessage = 0x40;

const char* cvr_text(int v) {
  for (const enum_to_str& e : _cvr_to_str)
    if (e.enum_val == v) return e.str_val;
  return "";
}

// The kernel's 4-byte CVM output for `option`.
int curr_cvm_via_emv_kernel_get(_icc_parser_obj& p, std::uint8_t option, std::array<std::uint8_t, 4>& out) {
  static constexpr std::uint16_t kCvmOut[] = {0xDF38};
  // The second pass runs only on request, with option 2, and its output replaces the first.
  for (int pass = 0; pass < 2; ++pass) {
    int rc = ask_back(kCvmOut);
    if (rc == 0) {
      KernelCall call;
      // Only option 0, the opening call, passes the answers in TLVCollectionEMV; other options
      // pass null.
      rc = EmvCardHolderVerification(static_cast<amgEMVCVEntryOption_t>(option), p.DObjListAppli,
                                     option == 0 ? p.TLVCollectionEMV : nullptr, sizeof p.TLVCollectionEMV,
                                     p.TLVCollectionAppli, sizeof p.DObjListEMV, p.DObjListEMV);
    }
    const int tries = parse_debug_buffer_for_pin_try_counter(p.debug_buffer);
    const std::span<const std::uint8_t> value =
        kernel_answer_value(0xDF38, p.TLVCollectionAppli, sizeof p.TLVCollectionAppli);
    // Anything but exactly four bytes counts as a failure, since the output is read by fixed
    // position.
    if (rc != 0 || value.size() != out.size()) {
      icc_card_set_verdict(ICC_ERR_CARDHOLDER_VERIFY);
      return ICC_ERR_CARDHOLDER_VERIFY;
    }
    std::copy(value.begin(), value.end(), out.begin());
    if (tries == 1) out[0] |= kLastAttempt;
    // When the version check gives something other than 2, an output starting 00 01 asks for
    // another pass; 01 01 does not, as the list has ended.
    const bool repeat = CheckEmvVersion(EMV_MODULE_TRANSACTION, "04.000") != 2 && (out[0] & kListEnd) == 0 && (out[1] & 0x01) != 0;
    if (!repeat) break;
    option = 2;
  }
  return 0;
}


// The entry option for the page's report of the last method, or -1.
int entry_option(int state, int cvm_v, int cvr_v) {
  // Right after final selection no method has run yet, so only cvm_no_other_cvm is accepted.
  if (state == FIN_SEL_APP_STATE) return cvm_v == cvm_no_other_cvm ? 0 : -1;
  if (cvm_v == cvm_pin_offline_verify || cvm_v == cvm_pin_online_verify) {
    // pin_tries shares option 4 with the two successes; a plain failure gives 3 and a bypass 2.
    if (cvr_v == cvr_ok || cvr_v == cvr_ok_msg || cvr_v == cvr_pin_tries) return 4;
    if (cvr_v == cvr_failed) return 3;
    if (cvr_v == cvr_bypassed) return 2;
    return -1;
  }
  // Here failed has no option. exec_icc_cvm_get presets cvr to failed, so after no_cv the page
  // must replace it, or the next call ends in ICC_ERR_INCONSISTENT unless the list has ended.
  if (cvm_v == cvm_no_need_verify) {
    if (cvr_v == cvr_ok) return 4;
    if (cvr_v == cvr_bypassed) return 2;
  }
  return -1;
}

int list_end_reached(_icc_parser_obj& p) {
  const std::string pan = icc_read_text("card.pan");
  p.found_in_hcl = hcl_check_card(pan.c_str()) == 0 ? 1 : 0;
  p.state = RISK_MGM_STATE;
  return icc_write_text("card.parser.cvm", "");
}

}  // namespace

int exec_icc_cvm_get(int, uint32_t*) {
  _icc_parser_obj* p = g_icc_parser;
  if (p == nullptr) return ICC_ERR_INTERNAL;
  const int cvm_v = str2enum_get("card.parser.cvm", _cvm_to_str);
  const int cvr_v = str2enum_get("card.parser.cvr", _cvr_to_str);
  if ((p->state != FIN_SEL_APP_STATE && p->state != GET_CVM_STATE) || cvm_v < 0 || cvr_v < 0)
    return icc_card_set_verdict(ICC_ERR_INCONSISTENT);
  const int option = p->cvm_list_end != 0 ? 0 : entry_option(p->state, cvm_v, cvr_v);
  if (option < 0) return icc_card_set_verdict(ICC_ERR_INCONSISTENT);
  // A failed card check closes the payment; the inconsistent cases above only set the verdict.
  if (const int rc = icc_check_card(); rc != 0) return return_errcode(rc);
  if (p->cvm_list_end != 0) return list_end_reached(*p);
  p->EntryOption = static_cast<amgEMVCVEntryOption_t>(option);
  std::array<std::uint8_t, 4> out{};
  if (const int rc = curr_cvm_via_emv_kernel_get(*p, static_cast<std::uint8_t>(option), out); rc != 0)
    return return_errcode(rc);
  const std::uint8_t b = out[0];
  if ((b & kLastAttempt) != 0 && icc_write_int("card.emv.last_attempt", 1) != 0) return ICC_ERR_VARLIB;
  // The method in this output is still handed to the page; the flag takes effect at the next call.
  if ((b & kListEnd) != 0) p->cvm_list_end = 1;
  if (icc_write_int("card.emv.signature", (b & kSignature) != 0 ? 1 : 0) != 0) return ICC_ERR_VARLIB;
  p->state = GET_CVM_STATE;
  // Online PIN wins when both bits are set: 0C gives pin_online, while 09 gives pin and ends the
  // list.
  const char* method = (b & kPinOnline) != 0 ? "pin_online" : (b & kPinOffline) != 0 ? "pin" : "no_cv";
  if (icc_write_text("card.parser.cvm", method) != 0 || icc_write_text("card.parser.cvr", "failed") != 0) return ICC_ERR_VARLIB;
  return 0;
}

int exec_icc_verify(int, uint32_t*) {
  _icc_parser_obj* p = g_icc_parser;
  if (p == nullptr) return ICC_ERR_INTERNAL;
  const int cvm_v = str2enum_get("card.parser.cvm", _cvm_to_str);
  const int cvr_v = str2enum_get("card.parser.cvr", _cvr_to_str);
  if (p->state != GET_CVM_STATE || p->cvm_list_end != 0 || cvm_v != cvm_pin_offline_verify ||
      (cvr_v != cvr_bypassed && cvr_v != cvr_failed))
    return icc_card_set_verdict(ICC_ERR_INCONSISTENT);
  if (const int rc = icc_check_card(); rc != 0) return return_errcode(rc);
  // exec_icc_cvm_get leaves cvr at failed, so an untouched value selects option 1; bypassed
  // selects option 2.
  const std::uint8_t option = cvr_v == cvr_bypassed ? 2 : 1;
  std::array<std::uint8_t, 4> out{};
  if (const int rc = curr_cvm_via_emv_kernel_get(*p, option, out); rc != 0) return return_errcode(rc);
  const std::uint8_t b = out[0];
  int result = cvr_bypassed;
  int last_attempt = 0;
  if (option != 2) {
    // The combined case must be tested first: 38 holds tries, offline PIN and last attempt, so it
    // gives failed with last_attempt 1, while 10 alone is pin_tries and 08 alone is ok.
    if ((b & kPinTries) != 0 && (b & kPinOffline) != 0) {
      result = cvr_failed;
      last_attempt = (b & kLastAttempt) != 0 ? 1 : 0;
    } else if ((b & kPinTries) != 0) {
      result = cvr_pin_tries;
    } else if ((b & kPinOffline) != 0) {
      result = cvr_ok;
    } else if ((b & kOkMessage) != 0) {
      result = cvr_ok_msg;
    } else if ((b & kSignature) != 0) {
      result = cvr_bypassed;
    } else {
      return return_errcode(ICC_ERR_CVM_VALUE);
    }
  }
  // The kernel ends the list with the PIN's outcome (taken, or the last
  // rule failed): the next "get_cvm" must not ask it again.
  if ((b & kListEnd) != 0) p->cvm_list_end = 1;
  // The state stays GET_CVM_STATE, so unless the list has ended a failed PIN may be verified again
  // or reported to exec_icc_cvm_get.
  if (icc_write_int("card.emv.signature", (b & kSignature) != 0 ? 1 : 0) != 0 ||
      icc_write_text("card.parser.cvr", cvr_text(result)) != 0 || icc_write_int("card.emv.last_attempt", last_attempt) != 0)
    return ICC_ERR_VARLIB;
  return 0;
}
