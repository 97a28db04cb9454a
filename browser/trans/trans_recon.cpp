// The reconcile step: the totals sent to the gateway, its reply, and once
// it answered the totals emptied and the record files dropped or sent.
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/http/http_client.h"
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
  trans_glob().recon_service = service;
  return 0;
}

int txn_reconcil(tml_scope* scope) {
  std::vector<uint8_t> doc;
  if (const int rc = txn_create_recon_btml(scope, doc); rc != 0) return rc;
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
  const trans_state::answer said = std::exchange(st.recon_answer, trans_state::answer::none);
  const std::string service = std::move(st.recon_service);
  st.recon_service.clear();
  // A post that did not reach the gateway, or whose answer was not read,
  // changes nothing: the totals, their ids and every record stay for the
  // next end of day, which sends the day again with its later sales.
  if (said == trans_state::answer::none) return posted < 0 ? posted : TRANS_ERR_ELEMENT;
  // The emptied totals reach the disk before any file goes: a cut before
  // them leaves the day whole, sent again as it was; a cut after them leaves
  // empty totals and files that the answer had dropped (records the gateway
  // can tell by their ids) or had asked for (sent by the next walk).
  if (!clear_totals(scope)) return TRANS_ERR_VAR;
  if (said == trans_state::answer::ok)
    return transrec_find(service.c_str()) != nullptr ? transrec_delserv(service.c_str()) : 0;
  return TransRecStartRec(service.c_str());
}
