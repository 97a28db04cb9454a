// The gateway of the reconcile step's fuzz entry point: the input's
// replies served one a connection, and what each says to the post it
// answers as the terminal reads it, by the client's parser and the answer's
// reader, with the model's own rule for the gateway's refusal.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "browser/http/cache_elem.h"
#include "browser/http/http_parser.h"
#include "browser/http/http_post.h"
#include "browser/trans/trans_state.h"
#include "browser/trans/trans_steps.h"
#include "tests/browser/http/gateway_peer_ops.h"
#include "tests/varlib/fuzz_store.h"

namespace recon_fuzz {

using Bytes = std::vector<uint8_t>;

// Between two replies of the input: "\n--\n".
inline constexpr uint8_t kSeparator[] = {'\n', '-', '-', '\n'};

// The replies of the input, the connection being served and how many were
// refused.
struct Script {
  std::vector<Bytes> replies;
  std::size_t connection = 0;
  int refused = 0;
};

inline Script& script() {
  static Script s;
  return s;
}

inline std::vector<Bytes> split(const uint8_t* data, std::size_t size) {
  std::vector<Bytes> out;
  if (size == 0) return out;
  const uint8_t* end = data + size;
  const uint8_t* from = data;
  for (;;) {
    const uint8_t* at = std::search(from, end, std::begin(kSeparator), std::end(kSeparator));
    out.emplace_back(from, at);
    if (at == end) return out;
    from = at + sizeof kSeparator;
  }
}

// The peer's operations, each connection served by the next reply.
inline const NetworkOps& scripted_ops() {
  static const NetworkOps ops = [] {
    NetworkOps o = http_test::kPeerOps;
    o.connect = [](std::uint32_t, const char*, std::uint16_t, nt_predial_mode, nt_progress_fn) {
      http_test::GatewayPeer& p = http_test::peer();
      p.reconnect();
      Script& s = script();
      s.connection = static_cast<std::size_t>(p.connects++);
      if (s.connection >= s.replies.size()) {
        ++s.refused;
        return -1;
      }
      p.answer_posts = !s.replies[s.connection].empty();
      return 0;
    };
    return o;
  }();
  return ops;
}

// The document a post carries.
inline Bytes body_of(Bytes request) {
  uint8_t* body = nullptr;
  zuk_fuzz::expect(http_parser_pure_post_get(request, &body) == 0, "a request is not a post");
  return Bytes(body, request.data() + request.size());
}

// What a reply says to the post it answers, as the terminal reads it.
enum class Said : uint8_t {
  no_connection,  // past the last reply: nothing posted
  unanswered,     // an empty reply: the post taken, no reply read
  refused,        // a 4xx status: the gateway's own refusal
  unreadable,     // any other reply the client cannot parse
  no_answer,      // a reply read that is no reconciliation answer
  ok,
  failed,
};

// A reply's status byte is a 4xx from 0x40 up to 0x5F (0x44: 404); the
// 2xx lie below, the 5xx above (0x64: 504).
inline bool is_4xx(uint8_t status) {
  return status >= 0x40 && status <= 0x5F;
}

inline Said said_to(const Script& s, std::size_t i) {
  if (i >= s.replies.size()) return Said::no_connection;
  if (s.replies[i].empty()) return Said::unanswered;
  // Parsed into an element of its own: the client's parse of a post's
  // reply, content type included.
  Bytes reply = s.replies[i];
  const auto size = static_cast<uint32_t>(reply.size());
  cache_elem elem;
  uint8_t* content = nullptr;
  uint32_t length = 0;
  if (http_parse(request_post, &elem, reply.data(), size, &content, &length) < 0)
    return reply.size() >= 2 && reply[0] == BHTTP_REPLY && is_4xx(reply[1]) ? Said::refused : Said::unreadable;
  const auto answer = txn_recon_answer({content, content != nullptr ? length : 0});
  if (!answer) return Said::no_answer;
  return *answer == trans_state::answer::ok ? Said::ok : Said::failed;
}

// Whether a reply was read and did not take the file it answers.
inline bool read_not_taken(Said said) {
  return said == Said::refused || said == Said::unreadable || said == Said::no_answer || said == Said::failed;
}

inline bool is_answer(Said said) {
  return said == Said::ok || said == Said::failed;
}

// A reply carrying `content`, as the gateway sends a document.
inline Bytes reply(const Bytes& content) {
  Bytes out{0x04, 0x20, static_cast<uint8_t>(sizeof "text/xml")};
  for (const char c : std::string_view("text/xml")) out.push_back(static_cast<uint8_t>(c));
  out.push_back(0);
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

// The gateway's answer to a reconciliation.
inline Bytes answer(std::string_view status) {
  Bytes doc{0x03, 0x01, 0x04, 0x00, 0xAF, 0x3E, 0x03};
  doc.insert(doc.end(), status.begin(), status.end());
  doc.insert(doc.end(), {0x00, 0x01});
  return reply(doc);
}

}  // namespace recon_fuzz
