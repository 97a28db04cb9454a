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
#include "browser/http/cache_elem.h"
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

// The day posted (`from`: "posting", or an answer already marked) goes
// apart: its files become the kept day's, its totals are emptied (the day
// now lives in its document), and its document takes its mark apart. A cut
// anywhere leaves the document's mark as it was, and this runs again from
// where it stopped: no sale joins the current day before it has.
// For "posting": `refused`, the gateway refused the day, and `replied`, a
// reply was read to its post (else none was, and it may have taken it).
int set_day_apart(tml_scope* scope, const std::string& service, txn_day_mark from, bool refused = false,
                  bool replied = false) {
  // Emptied on the disk before the document says "kept": a kept day is
  // never also counted in the current one. Emptied before the files move,
  // too: the page never reads a day answered as today's, whatever move is
  // refused, and no sale joins the day's files before they have moved.
  if (!clear_totals(scope)) return TRANS_ERR_VAR;
  const bool posted = from == txn_day_mark::posting;
  if (posted) {
    txn_show_kept_refused(scope, refused);
    txn_show_kept_replied(scope, replied);
  }
  txn_show_waiting(scope, service);
  if (const int rc = commit(scope); rc < 0) {
    // The next settle sets the day apart before anything else is written,
    // and saves it as it is shown here: its totals emptied, the day
    // awaiting the gateway or taken as its document says. What the gateway
    // said of a day posted is known only in RAM and goes with the refused
    // commit: it is shown as that settle saves it, no reply read (the day
    // may have been taken), not as this post had it.
    if (posted) {
      txn_show_kept_refused(scope, false);
      txn_show_kept_replied(scope, false);
    }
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

trans_state::held_answer* held_for(const std::string& service) {
  for (auto& held : trans_glob().held)
    if (held.service == service) return &held;
  return nullptr;
}

// The mark a day whose answer is held still carries.
txn_day_mark held_from(const trans_state::held_answer& held) {
  return held.kept ? txn_day_mark::kept : txn_day_mark::posting;
}

// Writes the service's held answer on its day's document: 0 when none is
// held, or once it is written (then no longer held); else the failure, the
// answer still held.
int mark_held(const std::string& service) {
  const trans_state::held_answer* held = held_for(service);
  if (held == nullptr) return 0;
  const txn_day_mark from = held_from(*held);
  // Nothing else moves the document while its answer is held: one found
  // elsewhere has no mark to take.
  if (txn_day_marked(service) == from)
    if (const int rc = txn_day_remark(service, from, txn_answer_mark(held->kept, held->said)); rc < 0) return rc;
  auto& all = trans_glob().held;
  all.erase(all.begin() + (held - all.data()));
  return 0;
}

// The day whose answer is held, shown as the page reads it until its mark
// is written: no longer today's (its totals emptied, as setting it apart
// saves them) nor awaiting the gateway, and the day taken with its answer
// once that is saved, so that a power cut before the mark takes the answer
// back from the disk (txn_take_back_shown) rather than telling the day
// again.
// Taken is shown only for a day with an end id, which names it; a refused
// commit shows the day taken again as the disk has it.
void show_held(tml_scope* scope, const std::string& service) {
  trans_state::held_answer* held = held_for(service);
  if (held == nullptr || held->shown) return;
  if (!held->kept) (void)clear_totals(scope);
  std::optional<txn_day> day;
  if (const auto doc = txn_day_read(service, held_from(*held)); doc) day = txn_recon_doc_read(*doc);
  const txn_taken_view before = txn_taken_shown(scope);
  held->shown = day && day->endid != 0 && before.endid && before.answer;
  txn_show_waiting(scope, service);
  if (commit(scope) == 0 || !held->shown) return;
  held->shown = false;
  txn_show_taken_again(scope, before);
}

// The day whose answer was just marked is acted on as the settle does it,
// and the page is shown the day taken; a "failed" sends the files it asked
// for. 0: what a refused write leaves undone is done by the next step's
// settle, before any later day is posted.
int act_on_marked(tml_scope* scope, const std::string& service, answer said, trans_walk& walk) {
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
// A mark refused is tried once more at once; refused again, the answer
// stays held, the day shown as show_held can, and the step answers the
// mark's failure.
int act_on_answer(tml_scope* scope, const std::string& service, bool kept, answer said, trans_walk& walk) {
  trans_glob().held.push_back({service, kept, said});
  int rc = mark_held(service);
  if (rc < 0) rc = mark_held(service);
  if (rc < 0) {
    TRACE(TRANS, "End of day of %s answered, its answer not marked (%d): held", service.c_str(), rc);
    show_held(scope, service);
    return rc;
  }
  return act_on_marked(scope, service, said, walk);
}

// Shows and saves what the gateway said of the day awaiting it: whether it
// refused it, and whether a reply was read; a refused commit shows them
// again as the disk has them, which the next try corrects before it posts
// the day. Whether they stand saved.
bool save_kept_reply(tml_scope* scope, bool refused, bool replied) {
  const auto refused_before = txn_shown_number(scope, TRANS_SHOW_KEPT_REFUSED);
  const auto replied_before = txn_shown_number(scope, TRANS_SHOW_KEPT_REPLIED);
  const bool refused_changed = txn_show_kept_refused(scope, refused);
  const bool replied_changed = txn_show_kept_replied(scope, replied);
  if (!(refused_changed || replied_changed) || commit(scope) == 0) return true;
  txn_show_number_again(scope, TRANS_SHOW_KEPT_REFUSED, refused_before);
  txn_show_number_again(scope, TRANS_SHOW_KEPT_REPLIED, replied_before);
  return false;
}

}  // namespace

void txn_take_back_shown(tml_scope* scope, const std::string& service) {
  if (held_for(service) != nullptr) return;
  const auto mark = txn_day_marked(service);
  if (mark != txn_day_mark::posting && mark != txn_day_mark::kept) return;
  const txn_taken_view shown = txn_taken_shown(scope);
  if (!shown.endid || *shown.endid == 0 || (shown.answer != "ok" && shown.answer != "failed")) return;
  const auto doc = txn_day_read(service, *mark);
  const auto day = doc ? txn_recon_doc_read(*doc) : std::nullopt;
  if (!day || day->endid != *shown.endid) return;
  TRACE(TRANS, "End of day of %s answered %s, shown before its mark: taken back", service.c_str(),
        shown.answer->c_str());
  trans_glob().held.push_back(
      {service, mark == txn_day_mark::kept, shown.answer == "ok" ? answer::ok : answer::failed, true});
}

int txn_settle_day(tml_scope* scope, const std::string& service) {
  // Stored files the gateway took and that could not be removed then.
  (void)transrec_drop_taken(service.c_str());
  // An answer held is marked first: until it is, nothing of the day moves,
  // and the page is shown it as it can be.
  if (const int rc = mark_held(service); rc < 0) {
    show_held(scope, service);
    return rc;
  }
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
  // An answer the last step read and could not mark is marked first. A day
  // the page was not shown taken is told now, and ends the step: the
  // current day waits for the next end of day. One it was shown (the page
  // read it before this step) is done with, and the end of day goes on as
  // after an answer a power-on acted on.
  if (const trans_state::held_answer* held = held_for(service); held != nullptr) {
    const bool shown = held->shown;
    const answer said = held->said;
    if (const int rc = mark_held(service); rc < 0) {
      TRACE(TRANS, "End of day of %s answered, its answer still not marked (%d)", service.c_str(), rc);
      show_held(scope, service);
      return rc;
    }
    if (!shown) return act_on_marked(scope, service, said, walk);
  }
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
  // the gateway again: no cut in the wait leaves it told refused, nor told
  // a reply that this post has not had. It is refused only while every post
  // that may have reached the gateway was.
  const bool was_refused = !earlier || txn_kept_refused(scope);
  const bool had_reply = txn_shown_number(scope, TRANS_SHOW_KEPT_REPLIED) == 1u;
  if (earlier && was_refused && !save_kept_reply(scope, false, false)) return TRANS_ERR_VAR;
  const auto [posted, said] = post_day(scope, doc);
  if (said == answer::ok || said == answer::failed) return act_on_answer(scope, service, earlier, said, walk);
  const int failure = posted < 0 ? posted : TRANS_ERR_ELEMENT;
  // A post refused before it left, or not sent whole, cannot have been
  // read by the gateway (a frame that did not arrive whole is never read).
  const bool never_left = said == answer::none && (posted == HTTP_ERR_CONNECT || posted == HTTP_ERR_SEND);
  const bool refused = was_refused && (never_left || said == answer::refused);
  // A reply read that is not the answer: the gateway's refusal, an error
  // status or a document the terminal cannot read.
  const bool replied = never_left ? had_reply : posted >= 0 || posted == HTTP_ERR_UPDATE_CACHE;
  if (earlier) {
    // Nothing of it reaching the gateway, what it said the last time stands.
    if (!never_left || was_refused) (void)save_kept_reply(scope, refused, replied);
    return failure;
  }
  // The day stays open, and later sales join it.
  if (never_left) {
    if (const int rc = txn_day_forget(service, txn_day_mark::posting); rc < 0) return rc;
    return failure;
  }
  if (const int rc = set_day_apart(scope, service, txn_day_mark::posting, refused, replied); rc < 0) return rc;
  return failure;
}
