// The steps of a transaction screen and the documents they exchange with
// the gateway. All transaction data are variables of the service's scope.
#pragma once

#include <cstdint>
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
// Sends the totals. Once the gateway answered, the totals are emptied and
// the record files dropped ("ok") or sent ("failed"); a post that did not
// reach it, or whose answer was not read, keeps the totals, their ids and
// the files, and answers the post's failure. A day posted before and not
// yet answered is sent again first, as it was, and ends the step; files
// the gateway asked for and that are still unsent go before a new day.
int txn_reconcil(tml_scope* scope);
// The day posted before and not yet answered, when there is one, sent
// again as it was and acted on: 0 when none is left, else the post's
// failure. A new transaction runs it first, so that no sale joins a day
// that may have reached the gateway.
int txn_settle_sent_day(tml_scope* scope);

// The document of the day being reconciled, kept from before its post
// until the gateway's answer has been acted on ("_<id>.eod"). While it is
// kept the day may have reached the gateway: it is only ever sent again as
// it is.
bool txn_sent_day_kept(const std::string& service);
int txn_sent_day_keep(const std::string& service, std::span<const uint8_t> doc);
zuk::Result<std::vector<uint8_t>> txn_sent_day(const std::string& service);
int txn_sent_day_forget(const std::string& service);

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
// Adds a sale to the total of its type and currency in `storage` (each
// compared as a whole text with its field), or appends a total for it.
void txn_total_add(std::vector<uint8_t>& storage, std::string_view type, std::string_view currency,
                   uint32_t amount);
// The totals of `scope` with its transaction added: -34606 for a variable
// that cannot be read, -34604 for a storage that is not whole totals.
zuk::Result<txn_totals> txn_totals_with_sale(tml_scope* scope);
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
