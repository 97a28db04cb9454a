// The totals made to agree with the records at power-on. A confirm stores
// the record, then the totals, so a cut between the two leaves a record
// that the totals do not count (and files of earlier versions, which wrote
// the totals first, may count a sale that no record holds): the records
// decide, and the totals are made again from those whose ids lie in the
// totals' range. Records kept after an end of day the gateway answered
// (files a "failed" walk did not send, or an "ok" drop that a cut stopped)
// lie below that range and are not counted again.
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_steps.h"
#include "browser/trans/trans_vars.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"

int txn_totals_mend(tml_scope* scope, trans_rec& rec) {
  const auto start = trans_read_uint(scope, "transaction.recon.startid");
  const auto end = trans_read_uint(scope, "transaction.recon.endid");
  const auto count = trans_read_uint(scope, "transaction.recon.txncount");
  const auto storage = trans_read_opaque(scope, "reconcil.storage");
  // A scope without totals has nothing to agree with.
  if (!start || !end || !count || !storage || storage->size() % TRANS_TOTAL_SIZE != 0) return 0;
  txn_totals made;
  bool readable = true;
  const int walked = transrec_for_each_record(rec, [&](std::span<const uint8_t> record) {
    const trans_sale s = transrec_read_sale(record);
    if (s.id && (*s.id < *start || *s.id > *end)) return;
    if (!s.id || !s.amount) {
      readable = false;
      return;
    }
    txn_total_add(made.storage, s.type, s.currency, *s.amount);
    ++made.count;
  });
  if (walked != 0 || !readable) {
    TRACE(TRANS, "Totals of %s not checked: its records cannot all be read (%d)", rec.serv_name.c_str(),
          walked);
    return 0;
  }
  if (made.storage == *storage && made.count == *count) return 0;
  TRACE(TRANS, "Totals of %s mended: %lu sales counted, %lu recorded", rec.serv_name.c_str(),
        static_cast<unsigned long>(*count), static_cast<unsigned long>(made.count));
  return txn_write_totals(scope, made);
}
