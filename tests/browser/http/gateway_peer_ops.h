// An in-process gateway behind the network wrapper's double: it takes the
// frames the connection sends, answers each binary HTTP request with the
// reply its table holds for the address (404 when none), and logs sends and
// reads in order so that tests see how requests and replies interleave.
// Without GoogleTest, so that fuzz entry points serve replies through it.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "browser/http/http_parser.h"
#include "network/media/istp.h"
#include "network/media/net_connection.h"
#include "utils/common/byte_order.h"

namespace http_test {

using Bytes = std::vector<uint8_t>;

struct GatewayPeer {
  std::map<std::string, Bytes> replies;  // by address as sent
  std::vector<Bytes> requests;           // payloads received, in order
  std::vector<std::string> log;          // "S <address>" per request, "R" per reply read
  Bytes pending;                         // bytes sent, not yet a whole frame
  Bytes incoming;
  std::size_t read_at = 0;
  std::vector<std::size_t> frame_starts;
  int connects = 0;
  int connect_answer = 0;
  bool answer_posts = true;
  // False once the gateway dropped the connection: it takes requests and
  // answers none. `respond` may drop it; a new connection answers again.
  bool answering = true;
  // Answers a request before the table does, when it gives a reply: a
  // gateway that keeps state, such as books of sales.
  std::function<std::optional<Bytes>(const std::string& address, const Bytes& request)> respond;
  std::function<void()> on_reply;  // as each reply starts to be read

  // A new connection: what the last one left unread is gone with it.
  void reconnect() {
    incoming.clear();
    frame_starts.clear();
    pending.clear();
    read_at = 0;
    answering = true;
  }

  static std::string address_of(const Bytes& request) {
    uint32_t len = 0;
    const int n = http_parser_decode_uintvar({request.data() + 1, request.size() - 1}, &len);
    uint32_t second = 0;
    const int m = http_parser_decode_uintvar({request.data() + 1 + n, request.size() - 1 - n}, &second);
    const std::size_t at = 1 + static_cast<std::size_t>(n + m);
    return std::string(request.begin() + static_cast<long>(at), request.begin() + static_cast<long>(at + len));
  }

  void answer(const Bytes& request) {
    requests.push_back(request);
    const std::string address = address_of(request);
    log.push_back("S " + address);
    if (!answering || (request[0] == BHTTP_POST && !answer_posts)) return;
    std::optional<Bytes> answered = respond ? respond(address, request) : std::nullopt;
    if (!answering) return;  // `respond` dropped the connection
    const auto it = replies.find(address);
    const Bytes reply = answered ? *answered : it != replies.end() ? it->second : Bytes{0x04, 0x44};
    uint8_t header[ISTP_HEADER_SIZE];
    istp_write_header(std::span<uint8_t, ISTP_HEADER_SIZE>(header, ISTP_HEADER_SIZE), static_cast<uint32_t>(reply.size()));
    frame_starts.push_back(incoming.size());
    incoming.insert(incoming.end(), header, header + ISTP_HEADER_SIZE);
    incoming.insert(incoming.end(), reply.begin(), reply.end());
  }

  void take(const uint8_t* data, std::size_t size) {
    pending.insert(pending.end(), data, data + size);
    while (pending.size() >= ISTP_HEADER_SIZE) {
      const uint32_t len = zuk::be::read32(pending, 0) & 0x00FFFFFFu;
      if (pending.size() < ISTP_HEADER_SIZE + len) return;
      answer(Bytes(pending.begin() + ISTP_HEADER_SIZE, pending.begin() + ISTP_HEADER_SIZE + len));
      pending.erase(pending.begin(), pending.begin() + ISTP_HEADER_SIZE + len);
    }
  }
};

inline GatewayPeer& peer() {
  static GatewayPeer p;
  return p;
}

inline const NetworkOps kPeerOps{
    [](const network_config*, std::uint32_t* id) {
      *id = 9;
      return 0;
    },
    [](std::uint32_t, const network_config*) { return 0; },
    [](std::uint32_t) { return 0; },
    [](std::uint32_t, const nt_ssl_config*) { return 0; },
    [](std::uint32_t, const char*, std::uint16_t, nt_predial_mode, nt_progress_fn) {
      ++peer().connects;
      return peer().connect_answer;
    },
    [](std::uint32_t, int) { return 0; },
    [](std::uint32_t, const std::uint8_t* data, std::uint32_t size, nt_progress_fn) {
      peer().take(data, size);
      return 0;
    },
    [](std::uint32_t, std::uint8_t* buffer, std::uint32_t size, std::uint32_t* received, nt_progress_fn) {
      auto& p = peer();
      for (std::size_t start : p.frame_starts) {
        if (start != p.read_at) continue;
        p.log.push_back("R");
        if (p.on_reply) p.on_reply();
      }
      const std::size_t n = std::min<std::size_t>(size, p.incoming.size() - p.read_at);
      if (n != 0) std::memcpy(buffer, p.incoming.data() + p.read_at, n);
      p.read_at += n;
      *received = static_cast<std::uint32_t>(n);
      return 0;
    },
    [](std::uint32_t) { return NT_ST_CONNECTED; },
    [](std::uint32_t, char* out) {
      std::strcpy(out, "10.0.0.1");
      return 0;
    },
    [](std::uint32_t, char* out) {
      std::strcpy(out, "10.0.0.2");
      return 0;
    },
};

}  // namespace http_test
