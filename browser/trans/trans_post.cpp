// The submit step: the transaction post and its sending.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string_view>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/http/http_client.h"
#include "browser/services/services.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/bxml_writer.h"
#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_steps.h"
#include "browser/trans/trans_vars.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/logic/valref.h"
#include "varlib/varlib.h"

namespace {

// The message fields that lead every post, in this order.
constexpr std::array<std::string_view, 3> kMessageFields{"transaction.message.id", "transaction.message.date",
                                                         "transaction.message.resend"};

// A post variable that shares its first characters with a message field
// would repeat it.
bool shadows_message_field(std::string_view name) {
  // The shorter of the two names decides: "transaction.message.identity" and plain "transaction"
  // both match a field, while "transaction.id" differs from "transaction.message.id" at its
  // thirteenth character and is kept. An empty name matches too.
  return std::any_of(kMessageFields.begin(), kMessageFields.end(), [name](std::string_view field) {
    const std::size_t n = std::min(name.size(), field.size());
    return name.substr(0, n) == field.substr(0, n);
  });
}

// Writes into a buffer it does not own, so the span must outlive it. Callers stop at the first
// failure, since a field may then be half written.
class PostWriter {
 public:
  explicit PostWriter(std::span<uint8_t> out) : pos_(out.data()), limit_(out.data() + out.size()) {}

  bool bytes(std::span<const uint8_t> b) {
    // Compares the room left with the size before copying, so a write that does not fit leaves
    // buffer and position untouched.
    if (static_cast<std::size_t>(limit_ - pos_) < b.size()) return false;
    std::memcpy(pos_, b.data(), b.size());
    pos_ += b.size();
    return true;
  }
  bool byte(uint8_t b) { return bytes({&b, 1}); }
  bool string(const char* text) { return write_string(&pos_, limit_, text) == 0; }
  // The variable's value as text: 0, or -32306 / -34606.
  int var(tml_scope* scope, const char* name) {
    const int rc = write_var(&pos_, limit_, scope, name);
    if (rc == 0) return 0;
    return rc == BXML_ERR_SCREEN_TOO_BIG ? BXML_ERR_SCREEN_TOO_BIG : TRANS_ERR_VAR;
  }
  uint8_t* pos() const { return pos_; }

 private:
  uint8_t* pos_;
  const uint8_t* limit_;
};

// One field is its tag, the name attribute with its text, the value attribute with the variable's
// text, then END. That END closes the attribute list; the tag has no content bit, so no second one
// follows.
int write_field(PostWriter& w, tml_scope* scope, const char* name) {
  if (!w.byte(BXML_TAG_ATTRS | cfgm_element_field) || !w.byte(cfgm_attribute_name) || !w.string(name) ||
      !w.byte(cfgm_attribute_value))
    return BXML_ERR_SCREEN_TOO_BIG;
  if (const int rc = w.var(scope, name); rc != 0) return rc;
  return w.byte(BXML_END) ? 0 : BXML_ERR_SCREEN_TOO_BIG;
}

}  // namespace

int txn_post_error(int code, void*) {
  return code;
}

// Returns the document's length in bytes or a negative code. Every element opened with content
// needs its own END, and an empty list of variables is refused before anything is written.
int txn_create_post(tml_scope* scope, const post_vars& vars, std::span<uint8_t> out) {
  if (vars.names.empty()) return TRANS_ERR_POST;
  PostWriter w(out);
  if (!w.bytes(bxml_header) || !w.byte(BXML_TAG_CONTENT | cfgm_element_transaction) ||
      !w.byte(BXML_TAG_CONTENT | cfgm_element_transaction_id))
    return BXML_ERR_SCREEN_TOO_BIG;
  if (const int rc = w.var(scope, "transaction.id"); rc != 0) return rc;
  if (!w.byte(BXML_END) || !w.byte(BXML_TAG_CONTENT | cfgm_element_message_request)) return BXML_ERR_SCREEN_TOO_BIG;
  // The data() of these views can serve as a C string only because they cover whole literals,
  // which end in a zero.
  for (std::string_view field : kMessageFields)
    if (const int rc = write_field(w, scope, field.data()); rc != 0) return rc;
  for (const std::string& name : vars.names) {
    if (shadows_message_field(name)) continue;
    if (const int rc = write_field(w, scope, name.c_str()); rc != 0) return rc;
  }
  // Closes the message request, then the transaction; the id element was closed before the request
  // began.
  if (!w.byte(BXML_END) || !w.byte(BXML_END)) return BXML_ERR_SCREEN_TOO_BIG;
  return static_cast<int>(w.pos() - out.data());
}

// Order matters: the day's check, the address and the post can each fail before anything is
// committed or sent.
int txn_submit_post(tml_scope* scope, const txn_submit& step, char* uri) {
  if (uri == nullptr) return TRANS_ERR_VAR;
  // A sale the day could not count or store once approved is not sent.
  if (const int rc = txn_day_takes(scope, ServiceGetCurrent(), false); rc != 0) return rc;
  const auto target = VarlibValref(&step.tgt, scope);
  if (!target) return TRANS_ERR_VAR;
  // A longer address is refused, never cut to another one.
  if (target->size() > TRANS_URI_MAX) return TRANS_ERR_VAR;
  // The extra byte is the terminator, so uri must hold TRANS_URI_MAX + 1 bytes.
  std::memcpy(uri, target->c_str(), target->size() + 1);
  std::vector<uint8_t> post;
  try {
    post.resize(TRANS_POST_SIZE);
  } catch (const std::bad_alloc&) {
    return TRANS_ERR_MEMORY;
  }
  const int size = txn_create_post(scope, step.postvars, post);
  if (size < 0) {
    TRACE(TRANS, "Problem during post creation for submit.");
    return size;
  }
  // The transaction data is committed before the post goes out; if that fails, nothing is sent.
  if (VarlibCommitTxnData(scope) < 0) return TRANS_ERR_VAR;
  http_request rq;
  // The reply goes to txn_sub_resp, which receives the scope through data.
  rq.rq_update = txn_sub_resp;
  rq.rq_error = txn_post_error;
  rq.data = scope;
  rq.type = request_post;
  return http_txn_post(reinterpret_cast<const char*>(post.data()), static_cast<uint32_t>(size), &rq, uri, 0);
}
