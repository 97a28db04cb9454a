// The verdict the page reads: the reason first, so that a page never sees a
// rejection without its reason.
#include "browser/parsers/card_verdict.h"

#include "browser/parsers/card_vars.h"
#include "browser/parsers/mag/mag_errors.h"
#include "utils/common/errors.h"

int card_set_verdict(int verdict) {
  const char* word = nullptr;
  const char* reason = "";
  if (verdict == MAG_VERDICT_ONLINE) {
    word = "online";
  } else if (verdict == MAG_VERDICT_OFFLINE) {
    word = "offline";
  } else if (verdict < 0) {
    word = "reject";
    reason = cvbr_strerror(verdict);
  } else {
    return MAG_ERR_INTERNAL;
  }
  if (card_var_text("card.parser.reject_reason", reason) < 0) return MAG_ERR_REASON_WRITE;
  const int rc = card_var_text("card.parser.verdict", word);
  return rc < 0 ? rc : 0;
}
