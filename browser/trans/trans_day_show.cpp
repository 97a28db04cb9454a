// What the pages may show of the days. The totals themselves are binary;
// these variables say them in numbers a page can print, each written only
// when the page declared it, so that no step depends on them. They are
// transaction data like the totals, committed with them.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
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

bool show_text(tml_scope* scope, const char* name, const std::string& text) {
  if (declared(scope, name) != TML_VAR_STRING || trans_read_text(scope, name) == text) return false;
  return VarlibWrite(scope, name, text.c_str()) >= 0;
}

// An amount in the currency's smallest unit, as digits (a minus before
// them when what was taken back passes the sales): the sum of a day's
// totals may pass what an integer variable holds. Empty for totals of
// several currencies, which have no one amount.
bool show_amount(tml_scope* scope, const char* name, std::optional<int64_t> amount) {
  if (!amount) return show_text(scope, name, "");
  char digits[24];
  std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(*amount));
  return show_text(scope, name, digits);
}

std::optional<int64_t> amount_of(const txn_day& day) {
  return day.several_currencies ? std::nullopt : std::optional<int64_t>(day.amount);
}

// A kept day whose document cannot be read is shown from its records, which
// its files still hold; its range is that of their ids.
txn_day day_of_records(const std::string& service) {
  txn_day day;
  std::string currency;
  (void)transrec_for_each_record_in(service.c_str(), trans_files::kept, [&](std::span<const uint8_t> record) {
    const trans_sale sale = transrec_read_sale(record);
    if (day.txncount++ == 0) currency = sale.currency;
    day.several_currencies |= sale.currency != currency;
    day.amount += txn_signed_amount(sale.type, sale.amount.value_or(0));
    if (const uint32_t id = sale.id.value_or(0); id != 0) {
      day.startid = day.startid == 0 ? id : std::min(day.startid, id);
      day.endid = std::max(day.endid, id);
    }
  });
  return day;
}

// The kept day whose document cannot be read: its count, amount and the id
// of its last sale.
bool show_unread(tml_scope* scope, const txn_day& day) {
  bool changed = show_number(scope, TRANS_SHOW_UNREAD_COUNT, day.txncount);
  changed |= show_amount(scope, TRANS_SHOW_UNREAD_AMOUNT, amount_of(day));
  changed |= show_number(scope, TRANS_SHOW_UNREAD_ENDID, day.endid);
  return changed;
}

// The answer held for the service's day while its document still carries
// the mark it was posted under.
const trans_state::held_answer* held_on(const std::string& service, std::optional<txn_day_mark> mark) {
  for (const auto& held : trans_glob().held)
    if (held.service == service && mark == (held.kept ? txn_day_mark::kept : txn_day_mark::posting)) return &held;
  return nullptr;
}

// The files of a day answered "failed" that are not yet among those asked
// for: its sales still go one by one. Still the service's own, some may
// have moved apart already.
int disputed_files(const std::string& service, std::optional<txn_day_mark> mark) {
  const char* id = service.c_str();
  if (mark == txn_day_mark::failed) return transrec_count_files(id, trans_files::kept);
  if (mark == txn_day_mark::posted_failed)
    return transrec_count_files(id, trans_files::own) + transrec_count_files(id, trans_files::kept);
  return 0;
}

}  // namespace

bool txn_show_taken(tml_scope* scope, const txn_day& day, bool ok) {
  bool changed = show_number(scope, TRANS_SHOW_TAKEN_COUNT, day.txncount);
  changed |= show_amount(scope, TRANS_SHOW_TAKEN_AMOUNT, amount_of(day));
  changed |= show_number(scope, TRANS_SHOW_TAKEN_ENDID, day.endid);
  changed |= show_text(scope, TRANS_SHOW_TAKEN_ANSWER, ok ? "ok" : "failed");
  return changed;
}

txn_taken_view txn_taken_shown(tml_scope* scope) {
  const auto text = [scope](const char* name) {
    return declared(scope, name) == TML_VAR_STRING ? trans_read_text(scope, name) : std::nullopt;
  };
  return {txn_shown_number(scope, TRANS_SHOW_TAKEN_COUNT), text(TRANS_SHOW_TAKEN_AMOUNT),
          txn_shown_number(scope, TRANS_SHOW_TAKEN_ENDID), text(TRANS_SHOW_TAKEN_ANSWER)};
}

void txn_show_taken_again(tml_scope* scope, const txn_taken_view& view) {
  txn_show_number_again(scope, TRANS_SHOW_TAKEN_COUNT, view.count);
  if (view.amount) (void)show_text(scope, TRANS_SHOW_TAKEN_AMOUNT, *view.amount);
  txn_show_number_again(scope, TRANS_SHOW_TAKEN_ENDID, view.endid);
  if (view.answer) (void)show_text(scope, TRANS_SHOW_TAKEN_ANSWER, *view.answer);
}

bool txn_show_amount(tml_scope* scope) {
  if (declared(scope, TRANS_SHOW_AMOUNT) != TML_VAR_STRING) return false;
  const auto storage = trans_read_opaque(scope, "reconcil.storage");
  return show_amount(scope, TRANS_SHOW_AMOUNT, storage ? txn_totals_amount(*storage) : 0);
}

bool txn_show_waiting(tml_scope* scope, const std::string& service) {
  const auto on_disk = txn_day_marked(service);
  std::optional<txn_day> doc_day;
  if (on_disk && *on_disk != txn_day_mark::given_up)
    if (const auto doc = txn_day_read(service, *on_disk); doc) doc_day = txn_recon_doc_read(*doc);
  // A day whose answer is held stands as its answer would mark it.
  const trans_state::held_answer* held = held_on(service, on_disk);
  const auto mark = held != nullptr ? std::optional(txn_answer_mark(held->kept, held->said)) : on_disk;
  bool changed = false;
  // An answer read is the day taken from then on, whatever write is still
  // to be done of it: the page reads it before any later day is posted.
  // One held is shown taken only once that can be saved.
  if (mark && txn_day_is_answered(*mark) && doc_day && (held == nullptr || held->shown))
    changed |= txn_show_taken(scope, *doc_day, *mark == txn_day_mark::ok || *mark == txn_day_mark::posted_ok);
  // A kept day whose document cannot be read is the day unread, no longer
  // one awaiting the gateway: its records go as stored sales. Its figures
  // come from them while they are all kept, before it is given up; from
  // then on they stay as they were saved, wherever its records are, until
  // another day is unread.
  const bool unread = mark == txn_day_mark::given_up || (mark == txn_day_mark::kept && !doc_day);
  if (mark == txn_day_mark::kept && !doc_day) changed |= show_unread(scope, day_of_records(service));
  // A day being set apart awaits the gateway as a kept one does.
  const bool kept = !unread && (mark == txn_day_mark::kept || mark == txn_day_mark::posting);
  changed |= show_number(scope, TRANS_SHOW_KEPT, kept ? 1 : 0);
  txn_day day;
  if (kept) day = doc_day ? *doc_day : day_of_records(service);
  changed |= show_number(scope, TRANS_SHOW_KEPT_COUNT, day.txncount);
  changed |= show_amount(scope, TRANS_SHOW_KEPT_AMOUNT, amount_of(day));
  if (!kept) {
    changed |= show_number(scope, TRANS_SHOW_KEPT_REFUSED, 0);
    changed |= show_number(scope, TRANS_SHOW_KEPT_REPLIED, 0);
  }
  // Stored sales still to go: the files asked for not yet taken, and those
  // of a day disputed that have not joined them yet.
  const int stored = transrec_count_to_send(service.c_str()) + disputed_files(service, mark);
  changed |= show_number(scope, TRANS_SHOW_STORED, static_cast<uint32_t>(stored));
  return changed;
}

bool txn_kept_refused(tml_scope* scope) {
  return declared(scope, TRANS_SHOW_KEPT_REFUSED) == TML_VAR_INT &&
         trans_read_uint(scope, TRANS_SHOW_KEPT_REFUSED) == 1u;
}

std::optional<uint32_t> txn_shown_number(tml_scope* scope, const char* name) {
  if (declared(scope, name) != TML_VAR_INT) return std::nullopt;
  return trans_read_uint(scope, name);
}

void txn_show_number_again(tml_scope* scope, const char* name, std::optional<uint32_t> before) {
  if (before) (void)show_number(scope, name, *before);
}

bool txn_show_kept_refused(tml_scope* scope, bool refused) {
  return show_number(scope, TRANS_SHOW_KEPT_REFUSED, refused ? 1 : 0);
}

bool txn_show_kept_replied(tml_scope* scope, bool replied) {
  return show_number(scope, TRANS_SHOW_KEPT_REPLIED, replied ? 1 : 0);
}

void txn_show_stored_sent(tml_scope* scope, uint32_t sales) {
  (void)show_number(scope, TRANS_SHOW_STORED_SENT, sales);
}

void txn_show_stored_untaken(tml_scope* scope, uint32_t files) {
  (void)show_number(scope, TRANS_SHOW_STORED_UNTAKEN, files);
}
