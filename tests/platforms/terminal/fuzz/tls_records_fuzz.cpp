// Records from a hostile gateway, fed to a client session that has sent its
// hello, one decode after another as the transport does.
#include <cstddef>
#include <cstdint>

#include "platforms/terminal/network/tls_layer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tls_keys* keys = [] {
    tls_open();
    tls_keys* k = nullptr;
    tls_read_keys(&k, "", "", "");
    return k;
  }();
  tls_session* session = nullptr;
  if (tls_new_session(&session, keys, nullptr) != 0) return 0;
  sslBuf_t out;
  out.buf.resize(4096);
  if (tls_encode_client_hello(session, &out) == 0) {
    sslBuf_t in;
    in.buf.assign(data, data + size);
    in.end = size;
    for (int round = 0; round < 64; ++round) {
      out.start = out.end = 0;
      int error = 0;
      int level = 0;
      int desc = 0;
      const int r = tls_decode(session, &in, &out, &error, &level, &desc);
      if (r == TLS_FULL) out.buf.resize(out.size() * 2);
      else if (r == TLS_PARTIAL || r == TLS_ERROR || r == TLS_ALERT || out.size() > 65536) break;
    }
  }
  tls_delete_session(session);
  return 0;
}
