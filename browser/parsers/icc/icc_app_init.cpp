// Card insertion up to the candidate list: the terminal's AIDs for the
// kernel, the card powered, the payment started and the applications the
// card and the terminal share, listed for the page.
#include <algorithm>

#include "browser/parsers/card_parser.h"
#include "browser/parsers/card_parsers.h"
#include "browser/parsers/icc/icc_flow.h"
#include "browser/parsers/icc/icc_selection.h"
#include "browser/parsers/icc/icc_trace.h"
#include "browser/services/manager/service_manager.h"
#include "platforms/terminal/emv/emv_payment.h"
#include "peripherals/audio/audio.h"
#include "utils/common/errors.h"

namespace {

// Bit 0x80 is clear in 15, so a disabled row does not carry the priority bit that
// emv_app_list_build takes as a call for manual selection.
constexpr std::uint8_t kDisabledPriority = 15;
constexpr char kDisabledLabel[] = "DISABLED";

// CardIsPowered is set only once both error cases are passed. icc_check_card later reads it with
// SmcPowerStatus to tell a card that was pulled out and put back.
int icc_power_on(_icc_parser_obj& p) {
  switch (SmcPowerOn()) {
    case SMC_ERR_POWER_ON:
      return ICC_ERR_NO_POWER;
    case SMC_ERR_ATR:
      return ICC_ERR_FALLBACK;
    default:
      p.CardIsPowered = 1;
      return 0;
  }
}

int payment_init() {
  KernelCall call;
  return EmvInitPayment() != 0 ? ICC_ERR_PAYMENT_START : 0;
}

// The kernel's blocked AIDs join the candidates, disabled, so that the page
// can show them.
void disabled_aids_add(_icc_parser_obj& p) {
  {
    // The inner block ends the KernelCall as soon as the statuses are in selection_debug; the
    // copying below runs without it.
    KernelCall call;
    EmvSelectStatus(&p.selection_debug);
  }
  amgEmvCandidateList_t& r = p.selection_result.emv;
  const int rows = std::min<int>(p.selection_debug.nbSelect, AMG_MAX_AID);
  for (int i = 0; i < rows && r.nbAid < AMG_MAX_AID; ++i) {
    const SelectionSW1SW2_t& s = p.selection_debug.select[i];
    // In ISO 7816, 0x9000 is success and 0x6A82 is file not found, so neither marks a blocked
    // application. Another status, such as 0x6283, gets a disabled row.
    if (s.selectSW1SW2 == 0x9000 || s.selectSW1SW2 == 0x6A82) continue;
    amgElementAidCandidate_t& c = r.tbAid[r.nbAid++];
    c = {};
    // The length is cut to the size of aidName before it drives the copy, so the stored length
    // always matches the stored bytes.
    c.aidLength = std::min<std::uint8_t>(s.terminalAidNameLength, sizeof c.aidName);
    std::copy_n(s.terminalAidName, c.aidLength, c.aidName);
    c.appNameLength = sizeof kDisabledLabel - 1;
    std::copy_n(kDisabledLabel, c.appNameLength, c.appName);
    c.priorityIndic = kDisabledPriority;
    c.flagDesable = 1;
  }
}

int selection_ask(_icc_parser_obj& p) {
  int rc = 0;
  {
    KernelCall call;
    rc = EmvBuildCommonList(&p.selection_result, sizeof p.debug_buffer, p.debug_buffer);
  }
  // A negative result is an error code to return; otherwise it is a set of TRACE_ bits that
  // explains an empty list below.
  const int flags = selection_debug_buffer_parse(p.debug_buffer);
  if (flags < 0) return flags;
  amgEmvCandidateList_t& list = p.selection_result.emv;
  list.nbAid = std::min<std::uint16_t>(list.nbAid, AMG_MAX_AID);
  // With no candidate the trace gives the reason first, a blocked application before a blocked
  // card. Only without either bit does the kernel's return code choose the error.
  if (list.nbAid == 0) {
    if (flags & TRACE_APP_BLOCKED) return ICC_ERR_APP_BLOCKED;
    if (flags & TRACE_CARD_BLOCKED) return ICC_ERR_CARD_BLOCKED;
    return rc == 0 ? ICC_ERR_NO_CANDIDATES : ICC_ERR_KERNEL_SELECTION;
  }
  if (rc != 0 || p.selection_result.selectionType != 1) return ICC_ERR_SELECTION;
  // Must stay after the empty-list test: disabled rows raise nbAid, and a card with nothing but
  // blocked applications would otherwise pass as having candidates.
  disabled_aids_add(p);
  bool manual = false;
  if (const int built = emv_app_list_build(&manual); built != 0) return built;
  return icc_write_text("card.emv.selected_app", manual ? "manual" : "");
}

// Each step needs the one before it: configuration, power, payment, then selection. The first
// failure ends the sequence, and its caller closes the payment.
int app_init_result(_icc_parser_obj& p) {
  if (ServiceGetIccId() == 0) return ICC_ERR_NO_CONFIG;
  if (const int rc = icc_power_on(p); rc != 0) return rc;
  if (const int rc = payment_init(); rc != 0) return rc;
  return selection_ask(p);
}

}  // namespace

int exec_icc_init(int, uint32_t*) {
  KernelCall call;
  return aids_transfer() != 0 ? ICC_ERR_KERNEL_INIT : 0;
}

int exec_icc_reset(int, uint32_t*) {
  return icc_emv_reset();
}

// Clears the last card's data and only asks for the smart card event through the mask; the
// insertion itself is handled in exec_icc_app_init_res.
int exec_icc_app_init(int timeout, uint32_t* mask) {
  _icc_parser_obj* p = g_icc_parser;
  if (p == nullptr) return ICC_ERR_INTERNAL;
  cvbr_error_code = 0;
  if (do_single_parser("icc_emv", "clean", timeout) != 0) return ICC_ERR_INTERNAL;
  p->TermEmvData = {};
  p->CardIsPowered = 0;
  if (icc_write_text("card.parser.type", "emv") != 0) return ICC_ERR_VARLIB;
  // A payment still open from an earlier run is ended in the kernel before a new card is awaited.
  if (p->state != NO_TRANSACTION) {
    KernelCall call;
    EmvEndPayment();
    EmvCloseContext();
    p->state = NO_TRANSACTION;
  }
  *mask |= ASYNC_SMARTCARD;
  return 0;
}

int exec_icc_app_init_res(async_res* result) {
  _icc_parser_obj* p = g_icc_parser;
  if (result == nullptr || result->type != ASYNC_RES_SMC) return 0;
  if (p == nullptr) return ICC_ERR_INTERNAL;
  if (icc_write_int("card.input_type", 2) != 0) return ICC_ERR_VARLIB;
  audio_sound(EMV_INSERT);
  if (const int rc = app_init_result(*p); rc != 0) {
    payment_transaction_close();
    return icc_card_bad_data_err(rc);
  }
  // Reached only when the candidate list is complete, so INIT_APP_STATE implies that
  // selection_result can be used.
  p->state = INIT_APP_STATE;
  p->cvm_list_end = 0;
  p->EntryOption = CV_INITIAL;
  p->final_select_manual = 0;
  return 0;
}
