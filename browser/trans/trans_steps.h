// The steps of a transaction screen and the documents they exchange with
// the gateway. All transaction data are variables of the service's scope.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "browser/rnm/rnm_scrprops.h"
#include "browser/trans/trans_state.h"
#include "utils/common/result.h"

struct tml_scope;

// Reconciliation address.
inline constexpr char TRANS_RECON_URI[] = "/vas/reconciliation";
// Longest address a submit may post to.
inline constexpr std::size_t TRANS_URI_MAX = 128;
// Room of a submit's post.
inline constexpr std::size_t TRANS_POST_SIZE = 4096;
// One reconciliation total: type (2), currency (3), count and amount (uint32
// little-endian).
inline constexpr std::size_t TRANS_TOTAL_SIZE = 13;

// "transaction.id" from "cvbr.unique_id", the reconciliation's id range, and
// "transaction.type" from `type`.
int txn_new(tml_scope* scope, const txn_types& step);
// Posts the transaction to the step's target; the reply's fields are
// written to their variables.
int txn_submit_post(tml_scope* scope, const txn_submit& step, char* uri);
// An authorised transaction joins the totals and the record files.
int txn_confirm(tml_scope* scope, txn_conf_types status);
// The end of day. What an earlier one left unfinished is finished first
// (txn_settle_day), and the files the gateway asked for that are still
// unsent go first, each taken only when the gateway answers it "ok"; one it
// does not take, or leaves unanswered, stays for the next end of day, and
// only no connection or STOP ends the walk. A day set apart and awaiting the
// gateway is then sent again, as it was, and ends the step: the current day
// waits behind it. Else the current day's totals are posted. Once the
// gateway answered, its answer is marked on the day's document and the day
// is shown as taken; then its files are dropped ("ok") or sent ("failed").
// A post that may have reached the gateway and was not answered sets the
// day apart: later sales start a day of their own, and the day is only ever
// sent again as it was. An answer whose mark the document refused (twice)
// is held in RAM: the day is shown neither as today's nor as awaiting the
// gateway, and as taken once that is saved; the next step marks it before
// anything else, and the next end of day then goes on to the current day
// when the day was shown taken, else ends once it has told it.
// 0 when the day sent was answered and its answer marked (what the
// terminal could not yet do of that answer, a refused write, is done
// before any later day is posted); else the mark's failure (-34611,
// -34613: the answer held), -32401 or -32403 (nothing of it reached the gateway; -32401 too when
// no connection ended the walk of the stored files), -34568 (STOP while they
// went: nothing of the day posted), -32404 (sent, no answer read: kept),
// -32422 (the gateway refused it, or answered what cannot be read: kept),
// -34614 (an earlier day's document cannot be read back: its records go
// as record files, and the page was shown it as the day unread), -34609 (the files asked for leave no names
// for the day's files, should the gateway ask for them, and the own files
// still have room for sales: nothing posted), or a failure of the
// terminal's own files.
int txn_reconcil(tml_scope* scope);
// Finishes, without the gateway, what an end of day cut or refused left
// undone: a day posted and not yet set apart is set apart, and an answer
// read and not yet acted on is acted on. Run before any sale can join the
// current day (power-on, a new transaction, an end of day). 0 or a failure
// of the files.
int txn_settle_day(tml_scope* scope, const std::string& service);
// At power-on, before the settle: a day whose answer was held and shown
// taken (saved with the transaction data) when the power went, its
// document still unmarked, has that answer again, as held: the day taken
// saved with its end id and answer is the gateway's answer to it, so that
// the day is neither sent nor told again.
void txn_take_back_shown(tml_scope* scope, const std::string& service);
// The answer a reply to a reconciliation or to a record file carries: its
// status "ok" or "failed"; nullopt for any other structure or status.
std::optional<trans_state::answer> txn_recon_answer(std::span<const uint8_t> reply);

// Where a day stands between its end of day and the gateway's answer, told
// by the name of its document, kept beside the record files: the document
// as it was sent, so that it is only ever sent again as it was.
enum class txn_day_mark : uint8_t {
  posting,        // "_<id>.eod": posted or about to be; the day still the service's own
  posted_ok,      // "_<id>.eok": answered "ok" before it was set apart; its files and totals still the own ones
  posted_failed,  // "_<id>.efa": answered "failed" before it was set apart, likewise
  kept,           // "-<id>.eod": set apart with its files; awaits the gateway
  given_up,       // "-<id>.egu": kept, its document unreadable: its files going among those asked for
  ok,             // "-<id>.eok": answered "ok"; its files being dropped
  failed,         // "-<id>.efa": answered "failed"; its files being set apart as asked for
};
// Whether the day of the mark is still the service's own: its files and
// totals not yet set apart, so that no sale may join the current day.
constexpr bool txn_day_is_own(txn_day_mark mark) {
  return mark == txn_day_mark::posting || mark == txn_day_mark::posted_ok || mark == txn_day_mark::posted_failed;
}
// Whether the gateway's answer to the day of the mark was read.
constexpr bool txn_day_is_answered(txn_day_mark mark) {
  return mark == txn_day_mark::posted_ok || mark == txn_day_mark::posted_failed || mark == txn_day_mark::ok ||
         mark == txn_day_mark::failed;
}
// The day's mark, when there is one: an answer first, then a post, then a
// day kept.
std::optional<txn_day_mark> txn_day_marked(const std::string& service);
int txn_day_keep(const std::string& service, std::span<const uint8_t> doc);
zuk::Result<std::vector<uint8_t>> txn_day_read(const std::string& service, txn_day_mark mark);
int txn_day_remark(const std::string& service, txn_day_mark from, txn_day_mark to);
int txn_day_forget(const std::string& service, txn_day_mark mark);
// The mark a day's answer takes on its document: `kept`, the day was set
// apart when it was posted.
txn_day_mark txn_answer_mark(bool kept, trans_state::answer said);

// A reconciliation document as the pages see it: its range, its count, and
// its amount (txn_signed_amount of each total, summed) when its totals are
// all of one currency.
struct txn_day {
  uint32_t startid = 0;
  uint32_t endid = 0;
  uint32_t txncount = 0;
  int64_t amount = 0;
  bool several_currencies = false;  // then `amount` is no amount
};
// Reads a document txn_create_recon_btml wrote; nullopt for any other bytes.
std::optional<txn_day> txn_recon_doc_read(std::span<const uint8_t> doc);

// What a page may show of the days, each written only to the variables
// the page declares: the current day's amount, the day awaiting the
// gateway (whether the gateway refused it the last time it was sent, and
// whether a reply was read then), the files of stored sales still to send
// (a day answered "failed" whose files are not yet among them counting
// its own), how many stored sales the last end of day delivered and how
// many files it sent that the gateway did not take, the last day the
// gateway answered (`taken`,
// with its answer, kept until the next one is answered), and the last day
// awaiting the gateway whose document could not be read back (`unread`,
// from its records, with the id of its last sale, kept until another is
// unread: its sales go as stored sales). A page tells each taken day once
// by its end id, and each unread day once by the id of its last sale. A
// day's amount is what its sales took less what it paid back
// (txn_signed_amount), so a minus may lead its digits; it is empty for a
// day whose totals hold more than one currency.
inline constexpr char TRANS_SHOW_AMOUNT[] = "transaction.recon.amount";
inline constexpr char TRANS_SHOW_KEPT[] = "transaction.recon.kept";
inline constexpr char TRANS_SHOW_KEPT_COUNT[] = "transaction.recon.kept.txncount";
inline constexpr char TRANS_SHOW_KEPT_AMOUNT[] = "transaction.recon.kept.amount";
inline constexpr char TRANS_SHOW_KEPT_REFUSED[] = "transaction.recon.kept.refused";
inline constexpr char TRANS_SHOW_KEPT_REPLIED[] = "transaction.recon.kept.replied";
inline constexpr char TRANS_SHOW_STORED[] = "transaction.recon.stored";
inline constexpr char TRANS_SHOW_STORED_SENT[] = "transaction.recon.stored.sent";
inline constexpr char TRANS_SHOW_STORED_UNTAKEN[] = "transaction.recon.stored.untaken";
inline constexpr char TRANS_SHOW_TAKEN_COUNT[] = "transaction.recon.taken.txncount";
inline constexpr char TRANS_SHOW_TAKEN_AMOUNT[] = "transaction.recon.taken.amount";
inline constexpr char TRANS_SHOW_TAKEN_ENDID[] = "transaction.recon.taken.endid";
inline constexpr char TRANS_SHOW_TAKEN_ANSWER[] = "transaction.recon.taken.answer";
inline constexpr char TRANS_SHOW_UNREAD_COUNT[] = "transaction.recon.unread.txncount";
inline constexpr char TRANS_SHOW_UNREAD_AMOUNT[] = "transaction.recon.unread.amount";
inline constexpr char TRANS_SHOW_UNREAD_ENDID[] = "transaction.recon.unread.endid";
// The current day's amount, from "reconcil.storage"; whether it changed.
bool txn_show_amount(tml_scope* scope);
// From the files: the day awaiting the gateway, the stored sales still to
// send, a day whose answer is read and not yet acted on as the day taken,
// and a kept day whose document cannot be read as the day unread; whether
// any changed. A day whose answer is held (trans_state::held) is neither
// today's nor awaiting the gateway: it is the day taken once that was
// saved (`shown`), else not shown.
bool txn_show_waiting(tml_scope* scope, const std::string& service);
// The day the gateway answered, with its answer; whether any changed.
bool txn_show_taken(tml_scope* scope, const txn_day& day, bool ok);
// What the page is shown of the day taken, each as it declared it (nullopt
// when it declared none), to show again as it was.
struct txn_taken_view {
  std::optional<uint32_t> count;
  std::optional<std::string> amount;
  std::optional<uint32_t> endid;
  std::optional<std::string> answer;
};
txn_taken_view txn_taken_shown(tml_scope* scope);
void txn_show_taken_again(tml_scope* scope, const txn_taken_view& view);
// Whether the gateway refused the day awaiting it: 1 only while every post
// of its document that may have reached the gateway was answered with a
// refusal of its own (a 4xx status); 0 once one may have been taken (no
// answer read: a 5xx, a reply that cannot be read, a lost answer, a cut
// wait). Whether it changed.
bool txn_show_kept_refused(tml_scope* scope, bool refused);
// Whether a reply was read to the last post of the day awaiting the
// gateway that may have reached it: 1 for the gateway's refusal (a 4xx) or
// a reply that is not its answer (a 5xx, a document the terminal cannot
// read), 0 when none was (no answer, a wait cut short). Whether it changed.
bool txn_show_kept_replied(tml_scope* scope, bool replied);
// Whether the page is shown that the gateway refused the day awaiting it.
bool txn_kept_refused(tml_scope* scope);
// A number the page is shown, as it declared it (any value); nullopt when
// it declared none.
std::optional<uint32_t> txn_shown_number(tml_scope* scope, const char* name);
// Shows a number again as it was before a change whose commit was refused.
void txn_show_number_again(tml_scope* scope, const char* name, std::optional<uint32_t> before);
// How many stored sales this end of day delivered, and how many files it
// sent that the gateway did not take.
void txn_show_stored_sent(tml_scope* scope, uint32_t sales);
void txn_show_stored_untaken(tml_scope* scope, uint32_t files);

// The transaction post of `vars` into `out`: its size, or -34608 without
// variables, -34606 for a variable that cannot be read, -32306 when it
// does not fit.
int txn_create_post(tml_scope* scope, const post_vars& vars, std::span<uint8_t> out);
// The reply to a submit: 0, -34618 for another structure, -32308 for a value
// its variable cannot take, or the write's failure. `data` is the scope.
int txn_sub_resp(uint8_t* content, uint32_t len, void* data);

// A total's type or currency field as text: its bytes up to the first 0.
std::string_view txn_total_field(const uint8_t* field, std::size_t size);
// The error handler of the transaction posts: the failure unchanged.
int txn_post_error(int code, void* data);

// The totals, "reconcil.storage" and "transaction.recon.txncount".
struct txn_totals {
  std::vector<uint8_t> storage;
  uint32_t count = 0;
};
// Adds a sale to the total of its type and currency in `storage` (their
// first two and three characters, as a total keeps them), or appends a
// total for it.
void txn_total_add(std::vector<uint8_t>& storage, std::string_view type, std::string_view currency,
                   uint32_t amount);
// The totals of `scope` with its transaction added: -34606 for a variable
// that cannot be read, -34604 for a storage that is not whole totals.
zuk::Result<txn_totals> txn_totals_with_sale(tml_scope* scope);
// What a total's amount does to the day's, by the type's first two
// characters, as a total keeps them: a reversal ("02"), a refund ("20") or
// a deposit ("21": the card's account is credited from the merchant's
// takings) pays money out and is taken off it; every other type adds to it.
int64_t txn_signed_amount(std::string_view type, uint32_t amount);
// The day's amount from the totals of `storage` (txn_signed_amount of
// each); nullopt when the totals hold more than one currency, whose amounts
// are no one sum.
std::optional<int64_t> txn_totals_amount(std::span<const uint8_t> storage);
// Whether the totals can count `amount` more in the total of `type` and
// `currency`, and one more sale: false where a count or an amount would
// pass what its 32 bits hold.
bool txn_totals_can_take(std::span<const uint8_t> storage, std::string_view type, std::string_view currency,
                         uint32_t amount, uint32_t count);
// Whether the day can take the transaction of `scope` once it is
// approved: its total counts it without passing what 32 bits hold, and the
// record files have room to store it. 0; -34604 when it cannot; -34606 for
// a variable that cannot be read, unless `lenient` (the transaction is
// still being set up: only what can be read is checked).
int txn_day_takes(tml_scope* scope, const char* service, bool lenient);
// Writes the totals and commits the transaction data.
int txn_write_totals(tml_scope* scope, const txn_totals& totals);
// Makes the totals of `scope` again from the records of `rec`'s files whose
// ids lie in the totals' range, when they differ. 0, or a failure to write
// them; files that cannot be read, or hold a record that cannot, leave the
// totals as they are.
int txn_totals_mend(tml_scope* scope, trans_rec& rec);
// The reconciliation document of `scope`'s totals.
int txn_create_recon_btml(tml_scope* scope, std::vector<uint8_t>& out);
// The reply to a reconciliation: its answer "ok" or "failed" for the active
// service, kept for the reconcile step (trans_glob()); -34618 for another
// structure or status.
int txn_rec_resp(uint8_t* content, uint32_t len, void* data);
