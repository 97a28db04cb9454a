// The HTTP client's tests against the in-process gateway
// (gateway_peer_ops.h): the client started with the peer behind the
// connection.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/browser/http/gateway_peer_ops.h"
#include "tests/browser/http/http_fixture.h"
#include "tests/network/media/fake_vars.h"

namespace http_test {

// The client with the gateway peer behind the connection.
class PipelineTest : public HttpTest {
 protected:
  void SetUp() override {
    HttpTest::SetUp();
    peer() = GatewayPeer{};
    media_test::set_socket_defaults();
    for (const auto& [name, value] : media_test::vars()) vars[name] = value;
    vars["cvbr.submit_mode"] = "online";
    net_connection_set_network(&kPeerOps);
    http_set_cache_sender(nullptr);  // requests go through the connection
    service_set_current_id("SRV1");
  }
  void TearDown() override {
    net_connection_set_network(nullptr);
    HttpTest::TearDown();
  }

  // A reply of `type` with `body`, and the header fields after the type.
  static Bytes reply(std::string_view type, std::string_view body, const Bytes& fields = {}) {
    Bytes out{0x04, 0x20, static_cast<uint8_t>(type.size() + 1 + fields.size())};
    append(out, type);
    out.insert(out.end(), fields.begin(), fields.end());
    append(out, body, false);
    return out;
  }
  static std::string cached_text(const char* uri) {
    uint8_t* data = nullptr;
    const int n = http_uri2data(uri, &data);
    if (n < 0) return "<" + std::to_string(n) + ">";
    std::string text(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
    std::free(data);
    return text;
  }
};

}  // namespace http_test
