// The reconcile step: the totals sent to the gateway, its reply, and once
// it answered the totals emptied and the record files dropped or sent.
// The document is kept from before its post until its answer has been
// acted on, and while it is kept no sale joins the day: an end of day cut,
// stopped or unanswered is sent again only as the same document.
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/http/http_client.h"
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

// Appends tokens to a growing document.
class ReconWriter {
 public:
  explicit ReconWriter(std::vector<uint8_t>& out) : out_(out) {}

  ReconWriter& bytes(std::initializer_list<uint8_t> b) {
    out_.insert(out_.end(), b);
    return *this;
  }
  ReconWriter& text(std::string_view t) {
    out_.push_back(BXML_STR_I);
    out_.insert(out_.end(), t.begin(), t.end());
    out_.push_back(0);
    return *this;
  }
  ReconWriter& number(uint32_t n) {
    char digits[11];
    std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(n));
    return text(digits);
  }
  // An attribute of `page` with its value.
  ReconWriter& attr(uint8_t page, uint8_t token) { return bytes({BXML_SWITCH_PAGE, page, token}); }

 private:
  std::vector<uint8_t>& out_;
};

bool clear_totals(tml_scope* scope) {
  return trans_write_opaque(scope, "reconcil.storage", {}) && trans_write_uint(scope, "transaction.recon.txncount", 0) &&
         trans_write_uint(scope, "transaction.recon.startid", 0) &&
         trans_write_uint(scope, "transaction.recon.endid", 0) && VarlibCommitTxnData(scope) >= 0;
}

}  // namespace

int txn_create_recon_btml(tml_scope* scope, std::vector<uint8_t>& out) {
  const auto start = trans_read_uint(scope, "transaction.recon.startid");
  const auto end = trans_read_uint(scope, "transaction.recon.endid");
  const auto count = trans_read_uint(scope, "transaction.recon.txncount");
  const auto storage = trans_read_opaque(scope, "reconcil.storage");
  if (!start || !end || !count || !storage) return TRANS_ERR_VAR;
  if (storage->size() % TRANS_TOTAL_SIZE != 0) return TRANS_ERR_RECSTORE;
  const std::size_t totals = storage->size() / TRANS_TOTAL_SIZE;
  try {
    out.clear();
    ReconWriter w(out);
    w.bytes({bxml_header[0], bxml_header[1], bxml_header[2], bxml_header[3]});
    w.bytes({BXML_SWITCH_PAGE, 0, BXML_TAG_ATTRS | BXML_TAG_CONTENT | TRANS_ELEM_RECON});
    w.attr(1, TRANS_ATTR_STARTID).number(*start);
    w.attr(1, TRANS_ATTR_ENDID).number(*end);
    w.attr(1, TRANS_ATTR_TXNCOUNT).number(*count);
    w.attr(1, TRANS_ATTR_TOTALS).number(static_cast<uint32_t>(totals));
    w.bytes({BXML_END});
    for (std::size_t i = 0; i < totals; ++i) {
      const std::span<const uint8_t> t(storage->data() + i * TRANS_TOTAL_SIZE, TRANS_TOTAL_SIZE);
      w.bytes({BXML_SWITCH_PAGE, 1, BXML_TAG_ATTRS | TRANS_ELEM_TOTAL});
      w.attr(0, cfgm_attribute_id).number(static_cast<uint32_t>(i));
      w.attr(0, TRANS_ATTR_TOTAL_TYPE).text(txn_total_field(t.data(), 2));
      w.attr(1, TRANS_ATTR_CURRENCY).text(txn_total_field(t.data() + 2, 3));
      w.attr(1, TRANS_ATTR_AMOUNT).number(zuk::le::read32(t, 9));
      w.attr(1, TRANS_ATTR_COUNT).number(zuk::le::read32(t, 5));
      w.bytes({BXML_END});
    }
    w.bytes({BXML_END});
  } catch (const std::bad_alloc&) {
    return TRANS_ERR_MEMORY;
  }
  return 0;
}

int txn_rec_resp(uint8_t* content, uint32_t len, void*) {
  TransReader r({content, content != nullptr ? len : 0});
  if (!r.header()) return TRANS_ERR_ELEMENT;
  const auto root = r.sticky_token();
  if (!root || r.page() != 0 || (*root & BXML_TAG_CODE) != TRANS_ELEM_RECON || (*root & BXML_TAG_ATTRS) == 0)
    return TRANS_ERR_ELEMENT;
  std::optional<std::string_view> status;
  for (;;) {
    if (r.peek() == BXML_END) break;
    const auto attribute = r.attribute();
    if (!attribute) return TRANS_ERR_ELEMENT;
    const bool known = *attribute == 256 + TRANS_ATTR_STARTID || *attribute == 256 + TRANS_ATTR_ENDID ||
                       *attribute == cfgm_attribute_status;
    const auto text = r.inline_string();
    if (!known || !text) return TRANS_ERR_ELEMENT;
    if (*attribute == cfgm_attribute_status) {
      if (status) return TRANS_ERR_ELEMENT;
      status = text;
    }
  }
  if (!status) return TRANS_ERR_ELEMENT;
  const char* service = ServiceGetCurrent();
  if (service == nullptr) return TRANS_ERR_SERVICE;
  using answer = trans_state::answer;
  const answer said = *status == "ok" ? answer::ok : *status == "failed" ? answer::failed : answer::none;
  if (said == answer::none) return TRANS_ERR_ELEMENT;
  // Acted on once this connection is closed: the files go, or each is sent
  // in a post of its own.
  trans_glob().recon_answer = said;
  return 0;
}

namespace {

// Posts a day's document: the post's result and the gateway's answer, none
// when no answer was read.
std::pair<int, trans_state::answer> post_day(tml_scope* scope, const std::vector<uint8_t>& doc) {
  trans_state& st = trans_glob();
  st.recon_answer = trans_state::answer::none;
  http_request rq;
  rq.rq_update = txn_rec_resp;
  rq.rq_error = txn_post_error;
  rq.data = scope;
  rq.type = request_post;
  char uri[URL_MAX_LENGTH + 1] = {};
  std::snprintf(uri, sizeof uri, "%s", TRANS_RECON_URI);
  const int posted =
      http_txn_post(reinterpret_cast<const char*>(doc.data()), static_cast<uint32_t>(doc.size()), &rq, uri, 1);
  return {posted, std::exchange(st.recon_answer, trans_state::answer::none)};
}

// The gateway answered the kept day: the totals are emptied, and the record
// files dropped ("ok") or set apart to be sent ("failed"), before the kept
// document goes. Each write stands alone: a cut between two leaves the
// document kept, which the next step sends again as it was, and whose
// answer then finishes what is left. The totals reach the disk empty
// before a file is dropped, and files asked for are set apart before the
// totals are emptied.
int act_on_answer(tml_scope* scope, const std::string& service, trans_state::answer said) {
  if (said == trans_state::answer::ok) {
    if (!clear_totals(scope)) return TRANS_ERR_VAR;
    if (transrec_find(service.c_str()) != nullptr)
      if (const int rc = transrec_delserv(service.c_str()); rc < 0) return rc;
  } else {
    if (const int rc = transrec_ask_all(service.c_str()); rc < 0) return rc;
    if (!clear_totals(scope)) return TRANS_ERR_VAR;
  }
  return txn_sent_day_forget(service);
}

// Sends the kept day. Only a connection refused before the post proves that
// the gateway never had it: a day first sent in this step is then let go,
// kept whole in the totals, and later sales join it. After anything else
// (no answer, STOP, an answer that cannot be read) it stays kept.
int send_day(tml_scope* scope, const std::string& service, const std::vector<uint8_t>& doc, bool first) {
  const auto [posted, said] = post_day(scope, doc);
  if (said != trans_state::answer::none) return act_on_answer(scope, service, said);
  if (first && (posted == HTTP_ERR_CONNECT || posted == HTTP_ERR_SEND) && txn_sent_day_forget(service) < 0)
    TRACE(TRANS, "End of day of %s not sent, its document kept", service.c_str());
  return posted < 0 ? posted : TRANS_ERR_ELEMENT;
}

// The files asked for left unsent by an earlier walk: they go before the
// next day is posted, so that no answer to it finds them. Offline they
// cannot, and the day waits.
int send_asked_first(const char* service) {
  const int rc = transrec_send_asked(service);
  return rc == 1 ? TRANS_ERR_ORDER : rc;
}

}  // namespace

int txn_settle_sent_day(tml_scope* scope) {
  const char* service = ServiceGetCurrent();
  if (service == nullptr || !txn_sent_day_kept(service)) return 0;
  const auto doc = txn_sent_day(service);
  if (!doc) return doc.error();
  return send_day(scope, service, *doc, false);
}

int txn_reconcil(tml_scope* scope) {
  const char* service = ServiceGetCurrent();
  if (service == nullptr) return TRANS_ERR_SERVICE;
  // A day kept since an earlier end of day is that day still: no sale
  // joined it. Its answer ends this one.
  const bool kept = txn_sent_day_kept(service);
  if (!kept)
    if (const int rc = send_asked_first(service); rc != 0) return rc;
  std::vector<uint8_t> doc;
  if (kept) {
    auto sent = txn_sent_day(service);
    if (!sent) return sent.error();
    doc = std::move(*sent);
  } else {
    if (const int rc = txn_create_recon_btml(scope, doc); rc != 0) return rc;
    // Kept before it goes: from the post on, the day may reach the gateway.
    if (const int rc = txn_sent_day_keep(service, doc); rc != 0) return rc;
  }
  if (const int rc = send_day(scope, service, doc, !kept); rc != 0) return rc;
  // The files the answer asked for; offline they wait for the next end of
  // day.
  const int rc = transrec_send_asked(service);
  return rc == 1 ? 0 : rc;
}
