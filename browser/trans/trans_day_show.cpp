// What the pages may show of the days. The totals themselves are binary;
// these variables say them in numbers a page can print, each written only
// when the page declared it, so that no step depends on them. They are
// transaction data like the totals, committed with them.
#include <cstdio>
#include <string>

#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_steps.h"
#include "browser/trans/trans_vars.h"
#include "varlib/varlib.h"

namespace {

// The type of a variable the page declared in the service's scope; asked
// without a trace, since most pages declare none of these.
tml_variable_type declared(tml_scope* scope, const char* name) {
  return VarlibExists(scope, name, 1) == 1 ? VarlibGetType(scope, name) : TML_VAR_ERROR;
}

// Each writes only a value that changed, and says whether it did: a power-on
// that finds the days as they were shown saves nothing.
bool show_number(tml_scope* scope, const char* name, uint32_t value) {
  if (declared(scope, name) != TML_VAR_INT || trans_read_uint(scope, name) == value) return false;
  return trans_write_uint(scope, name, value);
}

// An amount in the currency's smallest unit, as digits: the sum of a day's
// totals may pass what an integer variable holds.
bool show_amount(tml_scope* scope, const char* name, uint64_t amount) {
  if (declared(scope, name) != TML_VAR_STRING) return false;
  char digits[24];
  std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(amount));
  if (trans_read_text(scope, name) == digits) return false;
  return VarlibWrite(scope, name, digits) >= 0;
}

}  // namespace

bool txn_show_amount(tml_scope* scope) {
  if (declared(scope, TRANS_SHOW_AMOUNT) != TML_VAR_STRING) return false;
  const auto storage = trans_read_opaque(scope, "reconcil.storage");
  return show_amount(scope, TRANS_SHOW_AMOUNT, storage ? txn_totals_amount(*storage) : 0);
}

bool txn_show_waiting(tml_scope* scope, const std::string& service) {
  // A day being set apart awaits the gateway as a kept one does.
  const auto mark = txn_day_marked(service);
  const bool kept = mark == txn_day_mark::kept || mark == txn_day_mark::posting;
  txn_day day;
  if (kept)
    if (const auto doc = txn_day_read(service, *mark); doc)
      if (const auto read = txn_recon_doc_read(*doc)) day = *read;
  bool changed = show_number(scope, TRANS_SHOW_KEPT, kept ? 1 : 0);
  changed |= show_number(scope, TRANS_SHOW_KEPT_COUNT, day.txncount);
  changed |= show_amount(scope, TRANS_SHOW_KEPT_AMOUNT, day.amount);
  changed |= show_number(scope, TRANS_SHOW_STORED,
                         static_cast<uint32_t>(transrec_count_files(service.c_str(), trans_files::asked)));
  return changed;
}

void txn_show_taken(tml_scope* scope, const txn_day& day) {
  (void)show_number(scope, TRANS_SHOW_TAKEN_COUNT, day.txncount);
  (void)show_amount(scope, TRANS_SHOW_TAKEN_AMOUNT, day.amount);
  (void)show_number(scope, TRANS_SHOW_TAKEN_ENDID, day.endid);
}
