// A network wrapper double: records what the connection asks of it and
// answers from its fields.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "network/media/net_connection.h"
#include "tests/network/media/fake_vars.h"
#include "tests/support/power_cycle.h"

namespace media_test {

// Fields above the received bytes are either answers a test sets beforehand (check_cfg_answer,
// status) or traces of the last calls.
struct FakeNetwork {
  int opens = 0, closes = 0, disconnects = 0, connects = 0, ssl_configs = 0;
  int check_cfg_answer = 0;
  nt_status status = NT_ST_CONNECTED;
  nt_predial_mode last_pdial = NT_PDIAL_NO;
  std::string last_ip;
  int last_port = 0;
  std::vector<std::uint8_t> last_digest;
  std::string last_ca, last_term_cert, last_pkey;  // the TLS texts at their given lengths
  std::vector<std::uint8_t> sent;
  std::vector<std::uint8_t> incoming;  // what receive hands out, in order
  // Offset of the next byte to hand out; it must not pass incoming.size(), or the subtraction in
  // receive would wrap.
  std::size_t read_at = 0;
};

// The callbacks in kFakeOps capture nothing, so they share their state with the test through this
// one instance.
inline FakeNetwork& fake() {
  static FakeNetwork f;
  return f;
}

// The entries are matched to the members of NetworkOps by position, so their order must follow its
// declaration.
inline const NetworkOps kFakeOps{
    [](const network_config*, std::uint32_t* id) {
      ++fake().opens;
      *id = 777;
      return 0;
    },
    [](std::uint32_t, const network_config*) { return fake().check_cfg_answer; },
    [](std::uint32_t) {
      ++fake().closes;
      return 0;
    },
    [](std::uint32_t, const nt_ssl_config* cfg) {
      auto& f = fake();
      ++f.ssl_configs;
      // Copied by the given lengths, so a test can compare them after the call without relying on
      // a terminator.
      f.last_digest.assign(cfg->digest, cfg->digest + cfg->digest_len);
      f.last_ca.assign(cfg->ca_cert, cfg->ca_cert_len);
      f.last_term_cert.assign(cfg->term_cert, cfg->term_cert_len);
      f.last_pkey.assign(cfg->pkey, cfg->pkey_len);
      return 0;
    },
    [](std::uint32_t, const char* ip, std::uint16_t port, nt_predial_mode pdial, nt_progress_fn) {
      ++fake().connects;
      fake().last_ip = ip;
      fake().last_port = port;
      fake().last_pdial = pdial;
      return 0;
    },
    [](std::uint32_t, int) {
      ++fake().disconnects;
      return 0;
    },
    [](std::uint32_t, const std::uint8_t* data, std::uint32_t size, nt_progress_fn) {
      fake().sent.insert(fake().sent.end(), data, data + size);
      return 0;
    },
    [](std::uint32_t, std::uint8_t* buffer, std::uint32_t size, std::uint32_t* received, nt_progress_fn) {
      auto& f = fake();
      // With 10 bytes incoming and 6 read, a request for 8 gets 4; the next one gets 0 and still
      // succeeds.
      const std::size_t n = std::min<std::size_t>(size, f.incoming.size() - f.read_at);
      // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
      if (n != 0) std::memcpy(buffer, f.incoming.data() + f.read_at, n);
      f.read_at += n;
      *received = static_cast<std::uint32_t>(n);
      return 0;
    },
    [](std::uint32_t) { return fake().status; },
    [](std::uint32_t, char* out) {
      std::strcpy(out, "10.0.0.1");
      return 0;
    },
    [](std::uint32_t, char* out) {
      std::strcpy(out, "10.0.0.2");
      return 0;
    },
};

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk_test::power_cycle();
    // The instance outlives each test, so counters, answers and unread bytes of the previous one
    // are cleared here.
    fake() = FakeNetwork{};
    set_socket_defaults();
    common_set_var_text_reader(read_fake_var);
    net_connection_set_network(&kFakeOps);
  }
  void TearDown() override {
    common_set_var_text_reader(nullptr);
    zuk_test::power_cycle();
  }
};

}  // namespace media_test
