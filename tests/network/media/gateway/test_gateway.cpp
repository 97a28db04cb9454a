// A gateway peer for the tests: listens on a free loopback port (written to
// the port file), over TLS or plain TCP, checks the login digest frame that
// opens every session, then answers each frame in order by sending its
// payload back (compressed when asked), except payloads marked 0x82, which
// get no reply. Every payload received is recorded in the log file. Told so,
// it stalls, resets the connection or sends garbage after the login.
// Stopped by SIGTERM.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "network/media/istp.h"
#include "utils/common/byte_order.h"

namespace {

struct options {
  std::string port_file, cert, key, itid, password, log, mode = "normal";
  std::uint32_t id = 0;
  bool compress = false;
};

// One connection, plain or under TLS.
struct peer {
  int fd = -1;
  SSL* ssl = nullptr;

  bool read_all(std::span<std::uint8_t> into) const {
    std::size_t at = 0;
    while (at < into.size()) {
      const int n = ssl != nullptr ? SSL_read(ssl, into.data() + at, static_cast<int>(into.size() - at))
                                   : static_cast<int>(::recv(fd, into.data() + at, into.size() - at, 0));
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }
  bool write_all(const std::vector<std::uint8_t>& data) const {
    std::size_t at = 0;
    while (at < data.size()) {
      const int n = ssl != nullptr ? SSL_write(ssl, data.data() + at, static_cast<int>(data.size() - at))
                                   : static_cast<int>(::send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL));
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }
};

bool read_frame(const peer& p, BufferHolder& payload) {
  return istp_read_frame([&](std::span<std::uint8_t> into) { return p.read_all(into) ? 0 : -1; }, payload) == 0;
}

std::vector<std::uint8_t> frame_of(const std::vector<std::uint8_t>& payload, bool compress) {
  std::vector<std::uint8_t> body = payload;
  if (compress) {
    uLongf size = compressBound(static_cast<uLong>(payload.size()));
    body.resize(size);
    compress2(body.data(), &size, payload.data(), static_cast<uLong>(payload.size()), Z_BEST_COMPRESSION);
    body.resize(size);
  }
  std::vector<std::uint8_t> frame(ISTP_HEADER_SIZE);
  istp_write_header(std::span<std::uint8_t, ISTP_HEADER_SIZE>(frame.data(), ISTP_HEADER_SIZE),
                    static_cast<std::uint32_t>(body.size()));
  if (compress) zuk::be::write32(frame, 4, 0x01000000u | static_cast<std::uint32_t>(payload.size()));
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

bool digest_ok(const options& o, const BufferHolder& frame) {
  std::vector<std::uint8_t> expected(o.itid.begin(), o.itid.end());
  expected.resize(expected.size() + 4);
  zuk::be::write32(expected, o.itid.size(), o.id);
  const std::string text = o.password + std::to_string(o.id);
  std::uint8_t sha[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), sha);
  expected.insert(expected.end(), sha, sha + SHA_DIGEST_LENGTH);
  return frame.buffer == expected;
}

void record(const options& o, const std::string& what, const BufferHolder& payload) {
  if (o.log.empty()) return;
  std::ofstream log(o.log, std::ios::app);
  log << what << ' ' << payload.size() << ' ';
  log.write(reinterpret_cast<const char*>(payload.buffer.data()), static_cast<std::streamsize>(payload.size()));
  log << '\n';
}

void serve(const options& o, const peer& p) {
  BufferHolder login;
  if (!read_frame(p, login) || !digest_ok(o, login)) {
    record(o, "refused", login);
    return;
  }
  record(o, "login", login);
  if (o.mode == "stall") {
    std::uint8_t sink[256];
    while (p.read_all(std::span<std::uint8_t>(sink, 1))) {
    }
    return;
  }
  if (o.mode == "reset") {
    linger hard{1, 0};
    ::setsockopt(p.fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    return;
  }
  if (o.mode == "garbage") {
    p.write_all(std::vector<std::uint8_t>(64, 0xFF));
    return;
  }
  BufferHolder payload;
  while (read_frame(p, payload)) {
    record(o, "frame", payload);
    if (!payload.buffer.empty() && payload.buffer[0] == 0x82) continue;
    if (!p.write_all(frame_of(payload.buffer, o.compress))) return;
  }
}

bool parse(int argc, char** argv, options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--port-file") o.port_file = next();
    else if (a == "--tls") {
      o.cert = next();
      o.key = next();
    } else if (a == "--itid") o.itid = next();
    else if (a == "--id") o.id = static_cast<std::uint32_t>(std::stoul(next()));
    else if (a == "--password") o.password = next();
    else if (a == "--mode") o.mode = next();
    else if (a == "--log") o.log = next();
    else if (a == "--compress") o.compress = true;
    else return false;
  }
  return !o.port_file.empty();
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: test_gateway --port-file F [--tls CERT KEY] --itid T --id N --password P "
                         "[--mode normal|stall|reset|garbage] [--compress] [--log F]\n");
    return 2;
  }
  SSL_CTX* ctx = nullptr;
  if (!o.cert.empty()) {
    ctx = SSL_CTX_new(TLS_server_method());
    if (SSL_CTX_use_certificate_chain_file(ctx, o.cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, o.key.c_str(), SSL_FILETYPE_PEM) != 1) {
      std::fprintf(stderr, "test_gateway: cannot load the certificate\n");
      return 1;
    }
  }
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 8) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    std::perror("test_gateway");
    return 1;
  }
  {
    const std::string tmp = o.port_file + ".tmp";
    std::ofstream(tmp) << ntohs(a.sin_port) << '\n';
    std::rename(tmp.c_str(), o.port_file.c_str());
  }
  for (;;) {
    peer p;
    p.fd = ::accept(listener, nullptr, nullptr);
    if (p.fd < 0) continue;
    if (ctx != nullptr) {
      p.ssl = SSL_new(ctx);
      SSL_set_fd(p.ssl, p.fd);
      if (SSL_accept(p.ssl) == 1) serve(o, p);
      if (o.mode != "reset") SSL_shutdown(p.ssl);
      SSL_free(p.ssl);
      ERR_clear_error();
    } else {
      serve(o, p);
    }
    ::close(p.fd);
  }
}
