// Whether the card is still in the reader, and waiting for its removal.
#include "browser/parsers/icc/icc_flow.h"
#include "peripherals/audio/audio.h"
#include "utils/common/errors.h"
#include "varlib/card_data.h"

namespace {

bool card_detected() {
  smart_card_channel_open();
  return SmcDetect() == 0;
}

}  // namespace

int icc_check_card() {
  _icc_parser_obj* p = g_icc_parser;
  if (p == nullptr) return ICC_ERR_INTERNAL;
  if (!card_detected()) {
    p->CardIsPowered = 0;
    if (p->used_tags.MandatoryCardPresence == 0) return 0;
    // The payment ends with the card taken out, and so does its data.
    VarlibClearCardData();
    icc_write_text("err.baddata_reason", cvbr_strerror(ICC_ERR_CARD_REMOVED));
    icc_card_set_verdict(ICC_ERR_CARD_REMOVED);
    return ICC_ERR_CARD_REMOVED;
  }
  // Powered in this transaction, unpowered now: pulled out and put back.
  if (p->CardIsPowered != 0 && SmcPowerStatus() == SMC_ERR_NO_CARD) {
    p->CardIsPowered = 0;
    return ICC_ERR_CARD_REINSERTED;
  }
  return 0;
}

int exec_icc_check_card(int, uint32_t*) {
  return icc_check_card();
}

int exec_icc_remove_card(int, uint32_t*) {
  _icc_parser_obj* p = g_icc_parser;
  if (p == nullptr) return ICC_ERR_INTERNAL;
  p->used_tags.MandatoryCardPresence = 0;
  if (const int rc = icc_check_card(); rc != 0) return rc;
  if (card_detected()) {
    if (SmcWaitCardRemoval() != 0) return ICC_ERR_SMC_REMOVE;
    audio_sound(EMV_REMOVE);
  }
  // The card is out: its sale is over.
  VarlibClearCardData();
  return 0;
}
