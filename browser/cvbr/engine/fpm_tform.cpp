// Terminal forms: a PIN entered on the secure keypad, or a card read through
// a chain of card-parser commands under the screen's, the variant's and the
// browser's exit time-outs.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/cvbr/engine/fpm.h"
#include "browser/cvbr/engine/fpm_tform.h"
#include "browser/cvbr/engine/outside_calls.h"
#include "browser/parsers/card_parser.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_cx.h"
#include "peripherals/peripheral/peripheral.h"
#include "utils/common/common_globals.h"
#include "utils/common/errors.h"
#include "utils/tracelog/tracelog.h"

namespace {

// The card parsers' "Check baddata": they wrote the reason themselves.
constexpr int kParserBadData[] = {-32701, -32801, -33601, -33701};
// A channel could not read what it got.
constexpr int kAsyncReadError = -34687;

constexpr int kFormTicksPerSecond = 100;

// Which time-out bounds the wait.
enum class limit_kind { screen, variant, exit };

struct form_limit {
  uint32_t ticks = 0;  // 0: none
  limit_kind kind = limit_kind::screen;
};

// Negative time-outs count as none.
int64_t seconds_or_none(int64_t seconds) {
  return std::max<int64_t>(seconds, 0);
}

// The shortest of the screen's time-out and the variant's and the exit
// time-outs; -32205 when the exit time-out cannot be read.
zuk::Result<form_limit> form_time_limit(rnm_cx* rnm) {
  form_limit limit;
  int64_t seconds = seconds_or_none(RnmGetTimeout(rnm));
  const int64_t variant = seconds_or_none(fpm_getVariantTimeout());
  if (variant != 0 && (seconds == 0 || variant < seconds)) {
    seconds = variant;
    limit.kind = limit_kind::variant;
  }
  auto exit_to = cvbr_var_int(system_scope, "cvbr.exit_timeout");
  if (!exit_to) return zuk::Error{FPM_ERR_FORMAT};
  const int64_t exit_seconds = seconds_or_none(*exit_to);
  if (exit_seconds != 0 && (seconds == 0 || exit_seconds < seconds)) {
    seconds = exit_seconds;
    limit.kind = limit_kind::exit;
  }
  limit.ticks = static_cast<uint32_t>(std::min<int64_t>(seconds * kFormTicksPerSecond, INT32_MAX));
  return limit;
}

// Every channel of `mask` starts its wait afresh: 0 or the first failure.
int cancel_channels(uint32_t mask) {
  for (int i = 0; async_per_obj* ch = GetAsyncPerObj(i); ++i) {
    if ((static_cast<uint32_t>(ch->type) & mask) == 0) continue;
    if (const int rc = ch->cancel(ch); rc < 0) return rc;
  }
  return 0;
}

// The wait for what the chain asked for, or a key: the form's answer, or
// nothing when the result goes to the chain.
std::optional<int> wait_for_card(uint32_t mask, const form_limit& limit, async_res* result) {
  mask |= ASYNC_KEYBOARD;
  if (const int rc = cancel_channels(mask); rc < 0) return rc;
  do {
    if (const int rc = peripheral_wait(mask, limit.ticks, result); rc != 0) return rc;
  } while (result->type == ASYNC_RES_NONE);
  if (result->type == ASYNC_RES_KEY)
    return outside().handle_sys_key(result->data.key) == PERIPHERAL_ERR_INTERNAL ? FPM_ERR_PERIPHERAL
                                                                                 : FPM_TFORM_KEY;
  if (result->type == ASYNC_RES_TIMEOUT) {
    if (limit.kind == limit_kind::exit) return FPM_ERR_EXIT;
    if (limit.kind == limit_kind::variant) return FPM_TFORM_VARIANT_TIMEOUT;
    if (no_baddata_if_timeout() == 0) fpm_write_baddata_reason(cvbr_strerror(FPM_ERR_TIMEOUT));
  }
  return std::nullopt;
}

int read_cards(const std::vector<CardsListItem>& cards, const form_limit& limit, async_res* result) {
  list_head chain;
  for (const CardsListItem& card : cards)
    if (const int rc = exec_parser_construct(card.strParser.c_str(), card.strParserParams.c_str(), &chain); rc != 0)
      return rc;
  uint32_t mask = 0;
  if (const int rc = exec_parser(&chain, static_cast<int>(limit.ticks), &mask); rc != 0) return rc;
  if (mask != 0)
    if (const std::optional<int> answer = wait_for_card(mask, limit, result)) return *answer;
  return exec_parser_finalize(&chain, result);
}

void write_input_type(int32_t type) {
  if (const int rc = cvbr_var_set_int(system_scope, "card.input_type", type); rc < 0)
    TRACE(FPM, "card.input_type: %d", rc);
}

// What every card and PIN answer goes through.
int form_ending(int rc, const async_res& result) {
  if (result.type == ASYNC_RES_SMC) write_input_type(2);
  if (result.type == ASYNC_RES_MAGCARD) write_input_type(1);
  if (std::find(std::begin(kParserBadData), std::end(kParserBadData), rc) != std::end(kParserBadData))
    return FPM_ERR_BADDATA;
  if (rc == kAsyncReadError) return fpm_bad_data(rc);
  if (rc == FPM_ERR_EXIT) return rc;
  if (rc < 0 && rc != FPM_ERR_BADDATA) tracelog_cv_post(2, trace_module_list::FPM, "%s", cvbr_errlow(rc));
  return rc;
}

}  // namespace

void fpm_write_baddata_reason(const char* reason) {
  // The form's answer stands; only the bad-data screen misses its reason.
  if (const int rc = cvbr_var_set_text(system_scope, "err.baddata_reason", reason); rc < 0)
    TRACE(FPM, "err.baddata_reason: %d", rc);
}

int fpm_bad_data(int code) {
  fpm_write_baddata_reason(cvbr_errlow(code));
  return FPM_ERR_BADDATA;
}

int no_baddata_if_timeout() {
  auto value = cvbr_var_text(system_scope, "card.ig_pars_read");
  return value && *value == "true" ? 1 : 0;
}

int FpmTForm(fpm_cx* fpm) {
  if (fpm == nullptr || fpm->rnm == nullptr) return FPM_ERR_UNKNOWN;
  auto limit = form_time_limit(fpm->rnm);
  if (!limit) return limit.error();
  const FormScrProps& form = fpm->rnm->customScrProps.form;
  async_res result{};
  result.type = ASYNC_RES_NONE;
  int rc = 0;
  if (form.pntPinpad != nullptr) {
    rc = process_pinpad(fpm);
    if (rc >= 0) return rc;
  } else {
    if (form.pntCards.empty()) return 0;
    rc = read_cards(form.pntCards, *limit, &result);
  }
  return form_ending(rc, result);
}
