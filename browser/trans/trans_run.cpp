// The transaction screen's entry: the order of steps, and the new step.
#include <string>

#include "browser/services/services.h"
#include "browser/trans/trans.h"
#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_state.h"
#include "browser/trans/trans_steps.h"
#include "browser/trans/trans_vars.h"
#include "utils/common/err_registry.h"
#include "utils/common/errors.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/card_data.h"
#include "varlib/logic/valref.h"
#include "varlib/varlib.h"

namespace {

constexpr int kNew = TRANS_STEP_NEW, kSubmit = TRANS_STEP_SUBMIT, kConfirm = TRANS_STEP_CONFIRM,
              kReconcile = TRANS_STEP_RECONCILE;
// The last step when none ran since the power-on.
constexpr int kNone = -1;

// New and reconcile start from rest, or drop a transaction left open (a new
// or a submit never confirmed: its page was left, by a key or a failure);
// submit follows new, confirm submit.
bool order_allows(int step, int last) {
  switch (step) {
    case kNew:
    case kReconcile:
      return true;
    case kSubmit:
      return last == kNew;
    case kConfirm:
      return last == kSubmit;
    default:
      return false;
  }
}

// What an end of day left unfinished is finished, then the totals are made
// to agree with the service's own records, and what the pages show of its
// days is written and saved.
void settle_and_mend(tml_scope* scope, const std::string& service) {
  if (trans_rec* rec = transrec_find(service.c_str()); rec != nullptr) rec->totals_checked = true;
  txn_take_back_shown(scope, service);
  if (const int rc = txn_settle_day(scope, service); rc < 0) {
    // Its records stay where they are; the next step finishes it first.
    // The days are shown all the same: an answer read is the day taken.
    TRACE(TRANS, "End of day of %s not finished: %d", service.c_str(), rc);
  } else if (trans_rec* rec = transrec_find(service.c_str()); rec != nullptr) {
    if (const int mended = txn_totals_mend(scope, *rec); mended < 0)
      TRACE(TRANS, "Totals of %s not mended: %d", service.c_str(), mended);
  }
  // Saved only when a cut left them behind what the files say.
  const bool amount_changed = txn_show_amount(scope);
  if ((txn_show_waiting(scope, service) || amount_changed) && VarlibCommitTxnData(scope) < 0)
    TRACE(TRANS, "Days of %s not saved", service.c_str());
}

// The service's scope, opened for the check when it is not open yet, and
// parked again after it.
void settle_opening(const std::string& service) {
  if (system_scope == nullptr) return;
  const char* name = service.c_str();
  auto scope = VarlibGetScope(name);
  const bool opened = !scope && scope.error() == VARLIB_ERR_NO_OPEN_SCOPE && VarlibOpenScope(name) == 0;
  if (opened) scope = VarlibGetScope(name);
  if (scope) settle_and_mend(*scope, service);
  if (opened && VarlibCloseScope(name) < 0) TRACE(TRANS, "Totals of %s not saved", name);
}

int run_step(tml_scope* scope, TransScrProps& prop, char* uri) {
  // Every step works on the service's variables.
  if (scope == nullptr) return TRANS_ERR_VAR;
  switch (prop.type) {
    case kNew:
      return txn_new(scope, prop.body.txnnew);
    case kSubmit:
      return txn_submit_post(scope, prop.body.txnsubmit, uri);
    case kConfirm:
      return txn_confirm(scope, prop.body.txnconfirm);
    default:
      return txn_reconcil(scope);
  }
}

}  // namespace

int txn_new(tml_scope* scope, const txn_types& step) {
  // A day that may have reached the gateway is set apart before a sale
  // could join it, on the terminal alone: no sale waits on the gateway. An
  // answer not yet acted on concerns a day already apart: the sale goes on,
  // and the next end of day acts on it first.
  const char* service = ServiceGetCurrent();
  if (service == nullptr) return TRANS_ERR_SERVICE;
  if (const int rc = txn_settle_day(scope, service); rc < 0) {
    if (const auto mark = txn_day_marked(service); mark && txn_day_is_own(*mark)) return rc;
    TRACE(TRANS, "End of day of %s answered, not yet acted on: %d", service, rc);
  }
  // A sale the day could not count or store once approved does not start:
  // a page that set its amount first learns it before the card is read.
  if (VarlibValref2Var(&step.type, "transaction.type", scope) < 0) return TRANS_ERR_VAR;
  if (const int rc = txn_day_takes(scope, service, true); rc != 0) return rc;
  const auto id = trans_read_uint(system_scope, "cvbr.unique_id");
  if (!id) return TRANS_ERR_VAR;
  if (!trans_write_uint(scope, "transaction.id", *id)) return TRANS_ERR_VAR;
  const auto end = trans_read_uint(scope, "transaction.recon.endid");
  const auto start = trans_read_uint(scope, "transaction.recon.startid");
  if (!end || !start) return TRANS_ERR_VAR;
  if (*end < *id && !trans_write_uint(scope, "transaction.recon.endid", *id)) return TRANS_ERR_VAR;
  if ((*start == 0 || *start > *id) && !trans_write_uint(scope, "transaction.recon.startid", *id))
    return TRANS_ERR_VAR;
  if (VarlibCommitTxnData(scope) < 0) return TRANS_ERR_VAR;
  return 0;
}

int TransInit() {
  // An answer held in RAM stays: a run of the browser starts here too, not
  // only a power-on, which loses it with the rest of the RAM.
  trans_glob().last_step = kNone;
  if (const int rc = TransRecInit(); rc != 0) return rc;
  // Every service's end of day is finished and its totals agree with its
  // records from the power-on on.
  for (const std::string& service : transrec_services_stored()) settle_opening(service);
  return 0;
}

int TransRun(tml_scope* scope, TransScrProps* prop, char* uri) {
  if (uri != nullptr) uri[0] = '\0';
  trans_state& st = trans_glob();
  int rc = 0;
  if (prop == nullptr || prop->type > kReconcile) {
    rc = TRANS_ERR_TYPE;
  } else if (!order_allows(prop->type, st.last_step)) {
    rc = TRANS_ERR_ORDER;
  } else {
    // A service whose scope was not open at power-on has its totals checked
    // before its first step.
    if (trans_rec* rec = transrec_find(ServiceGetCurrent());
        scope != nullptr && rec != nullptr && !rec->totals_checked)
      settle_and_mend(scope, rec->serv_name);
    // The open transaction is dropped as a power cut drops it: neither
    // recorded nor totalled; the page that posted it tells the merchant.
    // A reconciliation also lets go of its card data; a new one's card was
    // read for it, after them.
    if ((prop->type == kNew || prop->type == kReconcile) && (st.last_step == kNew || st.last_step == kSubmit)) {
      TRACE(TRANS, "Transaction %s left unconfirmed: dropped", st.last_step == kNew ? "new" : "submitted");
      if (prop->type == kReconcile) VarlibClearCardData();
    }
    // A step that ran counts, whatever its outcome: a failed submit must not
    // let a confirm store what was never sent.
    st.last_step = prop->type;
    rc = run_step(scope, *prop, uri);
    // A confirm closes the transaction, whatever its status and outcome, and
    // the card data it used go; a new one may start only after it. A new one
    // that did not start lets go of the card read for it: no confirm
    // follows.
    if (prop->type == kConfirm || (prop->type == kNew && rc != 0)) VarlibClearCardData();
  }
  if (rc < 0) {
    // Five of the transaction codes are also platform codes, whose table is
    // searched first: a step's failure is traced with its own text.
    const err_table own[] = {{"trans", err2str_trans}};
    const char* text = err_find(own, rc);
    TRACE(TRANS, "Transaction step failed: %s", text != nullptr ? text : cvbr_strerror(rc));
  }
  return rc;
}

int TransExit() {
  trans_glob().close_kept();
  return 0;
}

int TransFullDestroy() {
  // The stored files held as taken go with every other file.
  trans_glob().taken_files.clear();
  return transrec_destroy();
}
