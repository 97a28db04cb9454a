// The totals made to agree with the records at power-on. A confirm stores
// the record, then the totals, so a cut between the two leaves a record
// that the totals do not count (and files of earlier versions, which wrote
// the totals first, may count a sale that no record holds): the records
// decide, and the totals are made again from those whose ids lie in the
// totals' range. Records kept after an end of day the gateway answered
// (files a "failed" walk did not send, or an "ok" drop that a cut stopped)
// lie below that range and are not counted again.
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_steps.h"
#include "browser/trans/trans_tokens.h"
#include "browser/trans/trans_vars.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"

namespace {

// What the totals take from a record.
struct sale {
  std::optional<uint32_t> id;
  std::string type;
  std::string currency;
  std::optional<uint32_t> amount;
};

std::optional<uint32_t> number(std::string_view text) {
  uint32_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return n;
}

// A whole record: 00 01 86, then per attribute 00 page token 03 text 00, then
// END.
sale read_sale(std::span<const uint8_t> record) {
  sale s;
  std::size_t at = 3;
  while (at + 4 <= record.size() && record[at] != BXML_END) {
    const uint8_t page = record[at + 1];
    const uint8_t token = record[at + 2];
    // Pointers, not iterators: a text may end the record without its zero.
    const uint8_t* text_at = record.data() + at + 4;
    const uint8_t* zero = std::find(text_at, record.data() + record.size(), uint8_t{0});
    const std::string_view text(reinterpret_cast<const char*>(text_at), static_cast<std::size_t>(zero - text_at));
    at = static_cast<std::size_t>(zero - record.data()) + 1;
    if (page == 0 && token == cfgm_attribute_id) s.id = number(text);
    if (page == 0 && token == cfgm_attribute_type) s.type = text;
    if (page == 1 && token == TRANS_ATTR_AMOUNT) s.amount = number(text);
    if (page == 1 && token == TRANS_ATTR_CURRENCY) s.currency = text;
  }
  return s;
}

}  // namespace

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
    const sale s = read_sale(record);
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
