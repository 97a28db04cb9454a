// Our thin TLS layer: client sessions whose records are encoded into and
// decoded from the caller's memory buffers, so that the socket stays ours.
// Answers of tls_decode and tls_encode follow the record layer's contract.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int TLS_SUCCESS = 0;
inline constexpr int TLS_ERROR = -1;
inline constexpr int TLS_FULL = -2;
inline constexpr int TLS_PARTIAL = -3;
inline constexpr int TLS_SEND_RESPONSE = -4;
inline constexpr int TLS_PROCESS_DATA = -5;
inline constexpr int TLS_ALERT = -6;

// A buffer whose data lie from start to end.
struct sslBuf_t {
  std::vector<std::uint8_t> buf;  // its size is the buffer's size
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t size() const { return buf.size(); }
  std::size_t length() const { return end - start; }
};

// What the validator sees of one certificate of the peer's chain, leaf first.
struct tls_cert_info {
  bool verified = false;
  // The validity dates in seconds since 1970 (UTC), read from any time form
  // the certificate may carry; none when a date cannot be read.
  std::optional<std::int64_t> not_before;
  std::optional<std::int64_t> not_after;
  std::string subject_cn;
};

// What the validator would see of the DER certificate `der` as the peer's
// leaf (`verified` is false: no chain was checked); none when it is no
// certificate.
std::optional<tls_cert_info> tls_cert_info_of(std::span<const std::uint8_t> der);

// 0 accepts the chain, negative refuses it and fails the handshake.
using tls_validator = int (*)(const std::vector<tls_cert_info>& chain, const char* expected_name, void* arg);

struct tls_keys;
struct tls_session;
struct tls_session_id;

int tls_open();
void tls_close();

// PEM texts; an empty terminal certificate or key means none.
int tls_read_keys(tls_keys** keys, std::string_view cert, std::string_view key, std::string_view ca);
void tls_free_keys(tls_keys* keys);

// A client session, resuming id when given.
int tls_new_session(tls_session** session, tls_keys* keys, const tls_session_id* id);
void tls_delete_session(tls_session* session);
void tls_set_validator(tls_session* session, tls_validator validator, const char* expected_name, void* arg);

int tls_encode_client_hello(tls_session* session, sslBuf_t* out);
// Takes at most one record from in; see the TLS_* answers. On TLS_ALERT the
// level and description are written back.
int tls_decode(tls_session* session, sslBuf_t* in, sslBuf_t* out, int* error, int* alert_level, int* alert_desc);
int tls_encode(tls_session* session, const std::uint8_t* data, std::size_t len, sslBuf_t* out);
int tls_encode_closure_alert(tls_session* session, sslBuf_t* out);
bool tls_handshake_complete(const tls_session* session);
bool tls_session_resumed(const tls_session* session);

// The session's identifier for a later resumption, or nullptr.
tls_session_id* tls_get_session_id(tls_session* session);
void tls_free_session_id(tls_session_id* id);
