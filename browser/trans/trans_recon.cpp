// The reconcile step: the totals sent to the gateway, its reply, and once
// it answered the record files dropped or sent. The document is kept from
// before its post until its answer has been acted on; an answer read is
// marked on it before anything else is written, and the day is told from
// then on. A day that may have reached the gateway unanswered is set apart
// with its files, its totals emptied: later sales start a day of their
// own, and the day is only ever sent again as the same document, by the
// next end of day. Every write stands alone: the document's name says what
// is left to do after a cut, and txn_settle_day does it before any sale
// can join the current day.
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/http/http_client.h"
#include "browser/http/http_parser.h"
#include "browser/http/http_post.h"
#include "browser/http/http_request.h"
#include "browser/services/services.h"
#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_state.h"
#include "browser/trans/trans_steps.h"
#include "browser/trans/trans_tokens.h"
#include "browser/trans/trans_vars.h"
#include "utils/common/byte_order.h"
#include "utils/common/url.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"

namespace {

// Empties the totals in memory; the caller commits.
bool clear_totals(tml_scope* scope) {
  const bool cleared = trans_write_opaque(scope, "reconcil.storage", {}) &&
                       trans_write_uint(scope, "transaction.recon.txncount", 0) &&
                       trans_write_uint(scope, "transaction.recon.startid", 0) &&
                       trans_write_uint(scope, "transaction.recon.endid", 0);
  txn_show_amount(scope);
  return cleared;
}

int commit(tml_scope* scope) {
  return VarlibCommitTxnData(scope) < 0 ? TRANS_ERR_VAR : 0;
}

}  // namespace

std::optional<trans_state::answer> txn_recon_answer(std::span<const uint8_t> reply) {
  TransReader r(reply);
  if (!r.header()) return std::nullopt;
  const auto root = r.sticky_token();
  if (!root || r.page() != 0 || (*root & BXML_TAG_CODE) != TRANS_ELEM_RECON || (*root & BXML_TAG_ATTRS) == 0)
    return std::nullopt;
  std::optional<std::string_view> status;
  for (;;) {
    if (r.peek() == BXML_END) break;
    const auto attribute = r.attribute();
    if (!attribute) return std::nullopt;
    const bool known = *attribute == 256 + TRANS_ATTR_STARTID || *attribute == 256 + TRANS_ATTR_ENDID ||
                       *attribute == cfgm_attribute_status;
    const auto text = r.inline_string();
    if (!known || !text) return std::nullopt;
    if (*attribute == cfgm_attribute_status) {
      if (status) return std::nullopt;
      status = text;
    }
  }
  using answer = trans_state::answer;
  if (status == "ok") return answer::ok;
  if (status == "failed") return answer::failed;
  return std::nullopt;
}

int txn_rec_resp(uint8_t* content, uint32_t len, void*) {
  trans_state& st = trans_glob();
  const auto said = txn_recon_answer({content, content != nullptr ? len : 0});
  if (!said) {
    // No answer the terminal can read, though the day may have arrived.
    st.recon_answer = trans_state::answer::unreadable;
    return TRANS_ERR_ELEMENT;
  }
  if (ServiceGetCurrent() == nullptr) return TRANS_ERR_SERVICE;
  // Acted on once this connection is closed: the files go, or each is sent
  // in a post of its own.
  st.recon_answer = *said;
  return 0;
}

namespace {

using answer = trans_state::answer;

// The error handler of a day's post. Only the gateway's own refusal says it
// did not take the day: a 4xx status, which it sends before it books
// anything. A 5xx (a front end's time-out among them) or a reply the
// terminal cannot read may follow a day it booked; so may a post left
// unanswered.
int day_refused(int code, void*) {
  if (bhttp_status_is_4xx(http_reply_status())) trans_glob().recon_answer = answer::refused;
  return code;
}

// Posts a day's document: the post's result and the gateway's reply, none
// when no reply was read.
std::pair<int, answer> post_day(tml_scope* scope, const std::vector<uint8_t>& doc) {
  trans_state& st = trans_glob();
  st.recon_answer = answer::none;
  http_request rq;
  rq.rq_update = txn_rec_resp;
  rq.rq_error = day_refused;
  rq.data = scope;
  rq.type = request_post;
  char uri[URL_MAX_LENGTH + 1] = {};
  std::snprintf(uri, sizeof uri, "%s", TRANS_RECON_URI);
  const int posted =
      http_txn_post(reinterpret_cast<const char*>(doc.data()), static_cast<uint32_t>(doc.size()), &rq, uri, 1);
  return {posted, std::exchange(st.recon_answer, answer::none)};
}

// The mark a day's document takes once it is set apart.
txn_day_mark apart(txn_day_mark mark) {
  switch (mark) {
    case txn_day_mark::posting:
      return txn_day_mark::kept;
    case txn_day_mark::posted_ok:
      return txn_day_mark::ok;
    case txn_day_mark::posted_failed:
      return txn_day_mark::failed;
    default:
      return mark;
  }
}

// Shows again what the page was shown, `before` a change whose commit was
// refused, of whether the gateway refused the day awaiting it: the page
// reads what the disk holds, whatever value it declared.
void show_refusal_as_saved(tml_scope* scope, std::optional<uint32_t> before) {
  if (before) (void)trans_write_uint(scope, TRANS_SHOW_KEPT_REFUSED, *before);
}

// The day posted (`from`: "posting", or an answer already marked) goes
// apart: its files become the kept day's, its totals are emptied (the day
// now lives in its document), and its document takes its mark apart. A cut
// anywhere leaves the document's mark as it was, and this runs again from
// where it stopped: no sale joins the current day before it has.
// `refused`: the gateway refused the day (for "posting"; else no answer was
// read, and it may have taken it).
int set_day_apart(tml_scope* scope, const std::string& service, txn_day_mark from, bool refused = false) {
  // Emptied on the disk before the document says "kept": a kept day is
  // never also counted in the current one. Emptied before the files move,
  // too: the page never reads a day answered as today's, whatever move is
  // refused, and no sale joins the day's files before they have moved.
  if (!clear_totals(scope)) return TRANS_ERR_VAR;
  const bool posted = from == txn_day_mark::posting;
  if (posted) txn_show_kept_refused(scope, refused);
  txn_show_waiting(scope, service);
  if (const int rc = commit(scope); rc < 0) {
    // The next settle sets the day apart before anything else is written,
    // and saves it as it is shown here: its totals emptied, the day
    // awaiting the gateway or taken as its document says. Whether the
    // gateway refused a day posted is known only in RAM and goes with the
    // refused commit: it is shown as that settle saves it, not refused (the
    // day may have been taken), not as this post had it.
    if (posted) txn_show_kept_refused(scope, false);
    return rc;
  }
  if (const int rc = transrec_move_files(service.c_str(), trans_files::own, trans_files::kept); rc < 0) return rc;
  return txn_day_remark(service, from, apart(from));
}

// The gateway's answer to the kept day, marked on its document, acted on:
// the day is shown as taken, then its files are dropped ("ok") or set apart
// as asked for ("failed"), then the document goes. Run again after a cut
// from the mark, each write again or already done.
int finish_answer(tml_scope* scope, const std::string& service, txn_day_mark said) {
  // Shown before anything is written: the page reads the day taken even
  // when a write below is refused.
  txn_show_waiting(scope, service);
  if (said == txn_day_mark::failed) {
    if (const int rc = transrec_move_files(service.c_str(), trans_files::kept, trans_files::asked); rc < 0)
      return rc;
    txn_show_waiting(scope, service);
  }
  if (const int rc = commit(scope); rc < 0) return rc;
  if (said == txn_day_mark::ok)
    if (const int rc = transrec_drop_files(service.c_str(), trans_files::kept); rc < 0) return rc;
  return txn_day_forget(service, said);
}

// The files the gateway asked for, sent; those it did not take stay for the
// next end of day. What the walk did is added to what this end of day's
// walks did, as the page is shown it: the files the gateway did not take,
// and the sales delivered of the files of earlier days (`earlier`: sent
// before the day; a "failed" sends the day's own after its answer, which
// the page tells as the day disputed). 0; -32401 when no connection could
// be had, -34568 when STOP ended the walk; or a failure of the files.
int send_asked(tml_scope* scope, const std::string& service, trans_walk& walk, bool earlier) {
  if (transrec_count_to_send(service.c_str()) == 0) return 0;
  trans_walk done;
  const int rc = transrec_send_asked(service.c_str(), &done);
  if (earlier) walk.sales_sent += done.sales_sent;
  walk.files_untaken += done.files_untaken;
  txn_show_stored_sent(scope, walk.sales_sent);
  txn_show_stored_untaken(scope, walk.files_untaken);
  txn_show_waiting(scope, service);
  if (const int committed = commit(scope); committed < 0 && rc == 0) return committed;
  return rc;
}

// An earlier day's document that cannot be read back: its records go to
// the gateway as record files, whose ids it tells apart. The page is shown
// the day unread, its figures from its records while they are all kept
// (txn_show_waiting), saved before the document is marked "given up" and
// the first record moves: from then on they stay as saved, for the page to
// tell once by the id of its last sale, whatever cut or refused write
// comes.
int give_up_kept_document(tml_scope* scope, const std::string& service, txn_day_mark mark) {
  TRACE(TRANS, "End of day of %s kept, its document unreadable: its records go one file each", service.c_str());
  if (mark == txn_day_mark::kept) {
    if (!transrec_fit_asked(service.c_str(), trans_files::kept)) return TRANS_ERR_STORE_NAME;
    txn_show_waiting(scope, service);
    if (const int rc = commit(scope); rc < 0) return rc;
    if (const int rc = txn_day_remark(service, txn_day_mark::kept, txn_day_mark::given_up); rc < 0) return rc;
  }
  if (const int rc = transrec_move_files(service.c_str(), trans_files::kept, trans_files::asked); rc < 0) return rc;
  if (const int rc = txn_day_forget(service, txn_day_mark::given_up); rc < 0) return rc;
  // The records now wait among the stored ones; the day stays told.
  txn_show_waiting(scope, service);
  (void)commit(scope);
  return TRANS_ERR_KEPT_UNREAD;
}

// The mark a day's answer takes on its document.
txn_day_mark answer_mark(const trans_state::held_answer& held) {
  const bool ok = held.said == answer::ok;
  if (held.kept) return ok ? txn_day_mark::ok : txn_day_mark::failed;
  return ok ? txn_day_mark::posted_ok : txn_day_mark::posted_failed;
}

const trans_state::held_answer* held_for(const std::string& service) {
  for (const auto& held : trans_glob().held)
    if (held.service == service) return &held;
  return nullptr;
}

// Writes the service's held answer on its day's document: 0 when none is
// held, or once it is written (then no longer held); else the failure, the
// answer still held.
int mark_held(const std::string& service) {
  const trans_state::held_answer* held = held_for(service);
  if (held == nullptr) return 0;
  const txn_day_mark from = held->kept ? txn_day_mark::kept : txn_day_mark::posting;
  // Nothing else moves the document while its answer is held: one found
  // elsewhere has no mark to take.
  if (txn_day_marked(service) == from)
    if (const int rc = txn_day_remark(service, from, answer_mark(*held)); rc < 0) return rc;
  auto& all = trans_glob().held;
  all.erase(all.begin() + (held - all.data()));
  return 0;
}

// The day whose answer is held is told from its mark on: the mark is
// written before anything else, then what the answer asks for is done as
// the settle does it, and the page is shown the day taken. 0 once marked
// (what a refused write leaves undone is done by the next step's settle,
// before any later day is posted); else the mark's failure, the page told
// nothing of the day.
int act_on_held(tml_scope* scope, const std::string& service, trans_walk& walk) {
  const answer said = held_for(service)->said;
  if (const int rc = mark_held(service); rc < 0) {
    TRACE(TRANS, "End of day of %s answered, its answer not marked (%d): held", service.c_str(), rc);
    return rc;
  }
  if (const int rc = txn_settle_day(scope, service); rc < 0) {
    TRACE(TRANS, "End of day of %s answered, not yet acted on (%d): done before the next day goes",
          service.c_str(), rc);
    // The page is told all the same: the day is read from its mark, and
    // its files not yet among those asked for are shown still to send.
    txn_show_waiting(scope, service);
    (void)commit(scope);
    return 0;
  }
  // The records the gateway asked for; those it does not take now wait for
  // the next end of day, as the page is shown. The day was answered.
  if (said == answer::failed) (void)send_asked(scope, service, walk, false);
  return 0;
}

// The gateway's answer to the day posted, held until its mark is written.
// Should the mark be refused, it is tried once more before the page is
// shown the step's outcome, as the next step would try it first.
int act_on_answer(tml_scope* scope, const std::string& service, bool kept, answer said, trans_walk& walk) {
  trans_glob().held.push_back({service, kept, said});
  const int rc = act_on_held(scope, service, walk);
  return rc < 0 && held_for(service) != nullptr ? act_on_held(scope, service, walk) : rc;
}

// Shows and saves whether the gateway refused the day awaiting it; a
// refused commit shows it again as the disk has it, which the next try
// corrects before it posts the day. Whether it stands saved.
bool save_kept_refused(tml_scope* scope, bool refused) {
  const auto before = txn_kept_refused_shown(scope);
  if (!txn_show_kept_refused(scope, refused)) return true;
  if (commit(scope) == 0) return true;
  show_refusal_as_saved(scope, before);
  return false;
}

}  // namespace

int txn_settle_day(tml_scope* scope, const std::string& service) {
  // Stored files the gateway took and that could not be removed then.
  (void)transrec_drop_taken(service.c_str());
  // An answer held is marked first: until it is, nothing of the day moves.
  if (const int rc = mark_held(service); rc < 0) return rc;
  // Each pass moves the mark on or removes it: a day posted goes apart, an
  // answer acted on goes; a day kept, or given up, waits for the end of
  // day. A day set apart here from "posting" was posted without an answer
  // read.
  for (int pass = 0; pass < 4; ++pass) {
    const auto mark = txn_day_marked(service);
    if (!mark || *mark == txn_day_mark::kept || *mark == txn_day_mark::given_up) return 0;
    const int rc =
        txn_day_is_own(*mark) ? set_day_apart(scope, service, *mark) : finish_answer(scope, service, *mark);
    if (rc < 0) return rc;
  }
  return 0;
}

int txn_reconcil(tml_scope* scope) {
  const char* current = ServiceGetCurrent();
  if (current == nullptr) return TRANS_ERR_SERVICE;
  const std::string service = current;
  // What this end of day's walks of the stored files do: the stored sales
  // of earlier days delivered first, the files not taken.
  trans_walk walk;
  txn_show_stored_sent(scope, 0);
  txn_show_stored_untaken(scope, 0);
  // An answer the last step read and could not mark is told first, and
  // ends the step: the page reads that day taken, and the current day waits
  // for the next end of day.
  if (held_for(service) != nullptr) return act_on_held(scope, service, walk);
  // An answer is acted on before the stored sales go, so that a "failed"
  // sends its files with them; an answer whose files found no names goes
  // after them, which free names as the gateway takes them.
  bool walked = false;
  if (const int rc = txn_settle_day(scope, service); rc < 0) {
    if (const auto mark = txn_day_marked(service); mark && txn_day_is_own(*mark)) return rc;
    walked = true;
    if (const int sent = send_asked(scope, service, walk, true); sent < 0) return sent;
    if (const int again = txn_settle_day(scope, service); again < 0) return again;
  }
  // Stored sales of an earlier day first. Those the gateway does not take,
  // or leaves unanswered, hold nothing back; no connection, or STOP, ends
  // the step before anything of the day was posted.
  if (!walked)
    if (const int rc = send_asked(scope, service, walk, true); rc < 0) return rc;
  const auto mark = txn_day_marked(service);
  const bool earlier = mark == txn_day_mark::kept || mark == txn_day_mark::given_up;
  std::vector<uint8_t> doc;
  if (earlier) {
    if (mark == txn_day_mark::given_up) return give_up_kept_document(scope, service, *mark);
    auto kept = txn_day_read(service, *mark);
    if (!kept || !txn_recon_doc_read(*kept)) return give_up_kept_document(scope, service, *mark);
    // Checked before the post, not after the answer: an answer is always
    // acted on whole.
    if (!transrec_fit_asked(service.c_str(), trans_files::kept)) return TRANS_ERR_STORE_NAME;
    doc = std::move(*kept);
  } else {
    // A day whose files could not all join those asked for, should the
    // gateway answer "failed", is not posted; unless the own names are what
    // stops the sales: the day goes then, an "ok" needing no names, and a
    // "failed" finding them as the stored files are taken, sales going on.
    if (transrec_can_store(service.c_str()) && !transrec_fit_asked(service.c_str(), trans_files::own))
      return TRANS_ERR_STORE_NAME;
    if (const int rc = txn_create_recon_btml(scope, doc); rc != 0) return rc;
    // Kept before it goes: from the post on, the day may reach the gateway.
    if (const int rc = txn_day_keep(service, doc); rc != 0) return rc;
  }
  // A day told refused is told so no more, on the disk, before it may reach
  // the gateway again: no cut in the wait leaves it told refused. It is
  // refused only while every post that may have reached the gateway was.
  const bool was_refused = !earlier || txn_kept_refused(scope);
  if (earlier && was_refused && !save_kept_refused(scope, false)) return TRANS_ERR_VAR;
  const auto [posted, said] = post_day(scope, doc);
  if (said == answer::ok || said == answer::failed) return act_on_answer(scope, service, earlier, said, walk);
  const int failure = posted < 0 ? posted : TRANS_ERR_ELEMENT;
  // A post refused before it left, or not sent whole, cannot have been
  // read by the gateway (a frame that did not arrive whole is never read).
  const bool never_left = said == answer::none && (posted == HTTP_ERR_CONNECT || posted == HTTP_ERR_SEND);
  const bool refused = was_refused && (never_left || said == answer::refused);
  if (earlier) {
    // Nothing of it reaching the gateway, what it said the last time stands.
    if (!never_left || was_refused) (void)save_kept_refused(scope, refused);
    return failure;
  }
  // The day stays open, and later sales join it.
  if (never_left) {
    if (const int rc = txn_day_forget(service, txn_day_mark::posting); rc < 0) return rc;
    return failure;
  }
  if (const int rc = set_day_apart(scope, service, txn_day_mark::posting, refused); rc < 0) return rc;
  return failure;
}
