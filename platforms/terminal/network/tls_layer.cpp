/*
 * Runs a TLS 1.2 client on OpenSSL without giving the library a socket: each session has one
 * memory BIO fed with the peer's records and one that collects records for the peer. The caller
 * sends the client hello, then passes received bytes to tls_decode and sends what it answers until
 * the handshake is complete; after that tls_encode turns data into records. Output that does not
 * fit stays in the session, and TLS_FULL asks the caller to come back with more room. The
 * library's certificate check is replaced by one that leaves the verdict to the session's
 * validator.
 */
#include "platforms/terminal/network/tls_layer.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <array>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>

#include "utils/common/byte_order.h"

struct tls_keys {
  SSL_CTX* ctx = nullptr;
};

// The SSL object holds this struct's address as extra data for the callbacks, so a session has to
// stay where it was allocated and must not be copied.
struct tls_session {
  SSL* ssl = nullptr;
  BIO* rbio = nullptr;  // records from the peer, owned by ssl
  BIO* wbio = nullptr;  // records for the peer, owned by ssl
  tls_validator validator = nullptr;
  std::string expected_name;
  bool has_expected_name = false;
  void* arg = nullptr;
  std::vector<std::uint8_t> plain;  // decoded data not yet handed out
  std::set<int> unverified_depths;  // of the verification in progress
  int read_alert = -1;              // level << 8 | description of the last alert read
};

struct tls_session_id {
  SSL_SESSION* session = nullptr;
};

namespace {

constexpr std::size_t kRecordHeader = 5;

// The slot for that address is reserved once, on first use, and shared by all sessions; asking for
// a new index each time would make stored pointers impossible to find.
int session_index() {
  static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// A verification callback is given only the store context, so the way back leads from the store to
// its SSL object and from there to the session. Null means that either link is not set.
tls_session* session_of(X509_STORE_CTX* store) {
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  return ssl == nullptr ? nullptr : static_cast<tls_session*>(SSL_get_ex_data(ssl, session_index()));
}

// Notes which certificates the chain check failed and lets it go on, so that
// our validator sees the whole chain and decides.
int note_certificate(int ok, X509_STORE_CTX* store) {
  if (ok == 0) {
    if (tls_session* s = session_of(store); s != nullptr) s->unverified_depths.insert(X509_STORE_CTX_get_error_depth(store));
  }
  return 1;
}

// Seconds since 1970 of a certificate time, by the library's own reading of
// every form a certificate may carry (two- or four-digit years, seconds or
// not, fractions, offsets from UTC).
std::optional<std::int64_t> cert_time(const ASN1_TIME* t) {
  std::tm tm{};
  if (t == nullptr || ASN1_TIME_to_tm(t, &tm) != 1) return std::nullopt;
  // ASN1_TIME_to_tm gives UTC, hence timegm; mktime would shift the result by the local time zone.
  return static_cast<std::int64_t>(timegm(&tm));
}

std::string common_name(X509* cert) {
  X509_NAME* subject = X509_get_subject_name(cert);
  // Searching from -1 finds the first common name; further ones in the subject are ignored.
  const int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
  if (at < 0) return {};
  const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at));
  unsigned char* utf8 = nullptr;
  const int len = ASN1_STRING_to_UTF8(&utf8, data);
  if (len < 0) return {};
  // Built with the explicit length, so a zero byte inside the name is kept and the name cannot
  // pass for the shorter text before it.
  std::string cn(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(len));
  OPENSSL_free(utf8);
  return cn;
}

// What the validator judges of the peer's own certificate.
void leaf_fields(X509* cert, tls_cert_info& info) {
  info.not_before = cert_time(X509_get0_notBefore(cert));
  info.not_after = cert_time(X509_get0_notAfter(cert));
  info.subject_cn = common_name(cert);
}

// Stands in for the library's own check during the handshake. It builds the chain, describes it
// certificate by certificate and asks the validator; without a validator each certificate has to
// be verified. Returning 0 makes the handshake fail.
int verify_chain(X509_STORE_CTX* store, void*) {
  tls_session* s = session_of(store);
  if (s == nullptr) return 0;
  s->unverified_depths.clear();
  X509_STORE_CTX_set_verify_cb(store, note_certificate);
  const int built = X509_verify_cert(store);
  std::vector<tls_cert_info> chain;
  STACK_OF(X509)* certs = X509_STORE_CTX_get0_chain(store);
  const int count = certs == nullptr ? 0 : sk_X509_num(certs);
  for (int i = 0; i < count; ++i) {
    X509* cert = sk_X509_value(certs, i);
    tls_cert_info info;
    // note_certificate lets the check run on past errors, so a positive result alone proves
    // nothing; the depths it noted tell which certificates failed. Index 0 is the peer's own
    // certificate, the same numbering as the error depth.
    info.verified = built > 0 && s->unverified_depths.count(i) == 0;
    if (i == 0) leaf_fields(cert, info);
    chain.push_back(std::move(info));
  }
  if (chain.empty()) {
    X509_STORE_CTX_set_error(store, X509_V_ERR_UNSPECIFIED);
    return 0;
  }
  int verdict = 0;
  if (s->validator != nullptr) {
    verdict = s->validator(chain, s->has_expected_name ? s->expected_name.c_str() : nullptr, s->arg);
  } else {
    for (const auto& c : chain) {
      if (!c.verified) verdict = -1;
    }
  }
  if (verdict < 0) {
    X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
  }
  // Errors noted on the way would otherwise remain as the session's verify result although the
  // chain was accepted.
  X509_STORE_CTX_set_error(store, X509_V_OK);
  return 1;
}

void note_alert(const SSL* ssl, int where, int ret) {
  // The constant combines an alert bit with a read bit, so the whole mask is compared; a test for
  // nonzero would also catch alerts being written.
  if ((where & SSL_CB_READ_ALERT) != SSL_CB_READ_ALERT) return;
  if (auto* s = static_cast<tls_session*>(SSL_get_ex_data(ssl, session_index())); s != nullptr) s->read_alert = ret;
}

// Moves every encoded byte waiting for the peer to the end of out; false,
// leaving them waiting, when out lacks the room.
bool drain_output(tls_session* s, sslBuf_t* out) {
  const std::size_t pending = BIO_ctrl_pending(s->wbio);
  // The subtraction is unsigned, so end must not lie beyond the buffer's size. With 3000 bytes
  // pending and 2000 free nothing moves, and a later call finds the same 3000.
  if (pending > out->size() - out->end) return false;
  if (pending != 0) {
    BIO_read(s->wbio, out->buf.data() + out->end, static_cast<int>(pending));
    out->end += pending;
  }
  return true;
}

// All or nothing as well: data that does not fit stays in plain, and the next tls_decode offers it
// again before reading further input.
bool hand_plain(tls_session* s, sslBuf_t* out) {
  if (s->plain.size() > out->size() - out->end) return false;
  std::memcpy(out->buf.data() + out->end, s->plain.data(), s->plain.size());
  out->end += s->plain.size();
  s->plain.clear();
  return true;
}

// A fatal alert 40 is stored as 0x0228 and comes apart into level 2 and description 40.
int alert_answer(tls_session* s, int* alert_level, int* alert_desc) {
  *alert_level = (s->read_alert >> 8) & 0xFF;
  *alert_desc = s->read_alert & 0xFF;
  return TLS_ALERT;
}

// The reason has to be taken before the error queue is cleared, and it is that of the most recent
// error.
int failure(tls_session* s, sslBuf_t* out, int* error) {
  *error = static_cast<int>(ERR_GET_REASON(ERR_peek_last_error()));
  ERR_clear_error();
  drain_output(s, out);  // the alert the library leaves for the peer, when it fits
  return TLS_ERROR;
}

// Answers a passphrase request with an empty one; without a callback OpenSSL would prompt at the
// console and wait.
int no_password(char*, int, int, void*) { return 0; }

}  // namespace

int tls_open() { return OPENSSL_init_ssl(0, nullptr) == 1 ? 0 : -1; }

// Leaves OpenSSL initialised and just empties the error queue. tls_open may follow again, as
// repeated initialisation has no further effect.
void tls_close() { ERR_clear_error(); }

// Certificate and key go together: if either is given, both must parse and match, while two empty
// texts mean no client certificate. The result stays null unless everything succeeds.
int tls_read_keys(tls_keys** keys, std::string_view cert, std::string_view key, std::string_view ca) {
  *keys = nullptr;
  auto k = std::make_unique<tls_keys>();
  k->ctx = SSL_CTX_new(TLS_client_method());
  if (k->ctx == nullptr) return -1;
  // From here on each early return frees the SSL_CTX too, which the plain unique_ptr above would
  // not do.
  std::unique_ptr<tls_keys, void (*)(tls_keys*)> owned(k.release(), tls_free_keys);
  SSL_CTX* ctx = owned->ctx;
  // Resumption by session identifier, as the gateway expects.
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_options(ctx, SSL_OP_NO_TICKET);
  SSL_CTX_set_default_passwd_cb(ctx, no_password);
  // Our validator judges dates against the terminal's clock.
  X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(ctx), X509_V_FLAG_NO_CHECK_TIME);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  // Takes the place of the library's call to X509_verify_cert, which is why verify_chain makes
  // that call itself.
  SSL_CTX_set_cert_verify_callback(ctx, verify_chain, nullptr);

  auto bio_of = [](std::string_view text) { return BIO_new_mem_buf(text.data(), static_cast<int>(text.size())); };
  if (!cert.empty() || !key.empty()) {
    BIO* b = bio_of(cert);
    X509* x = PEM_read_bio_X509(b, nullptr, no_password, nullptr);
    BIO_free(b);
    const bool cert_ok = x != nullptr && SSL_CTX_use_certificate(ctx, x) == 1;
    // The context holds its own reference, so this one is released on success as well as on
    // failure; the same goes for the key below.
    X509_free(x);
    if (!cert_ok) return -1;
    b = bio_of(key);
    EVP_PKEY* p = PEM_read_bio_PrivateKey(b, nullptr, no_password, nullptr);
    BIO_free(b);
    const bool key_ok = p != nullptr && SSL_CTX_use_PrivateKey(ctx, p) == 1 && SSL_CTX_check_private_key(ctx) == 1;
    EVP_PKEY_free(p);
    if (!key_ok) return -1;
  }
  if (!ca.empty()) {
    BIO* b = bio_of(ca);
    STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(b, nullptr, no_password, nullptr);
    BIO_free(b);
    int added = 0;
    X509_STORE* store = SSL_CTX_get_cert_store(ctx);
    for (int i = 0; infos != nullptr && i < sk_X509_INFO_num(infos); ++i) {
      X509_INFO* info = sk_X509_INFO_value(infos, i);
      // The text may also hold entries without a certificate, which are passed over. One
      // certificate added is enough, but a text that yields none is an error.
      if (info->x509 != nullptr && X509_STORE_add_cert(store, info->x509) == 1) ++added;
    }
    sk_X509_INFO_pop_free(infos, X509_INFO_free);
    if (added == 0) return -1;
  }
  // SSL_get_error looks at the error queue, so nothing left by the PEM reads may linger into later
  // session calls.
  ERR_clear_error();
  *keys = owned.release();
  return 0;
}

std::optional<tls_cert_info> tls_cert_info_of(std::span<const std::uint8_t> der) {
  if (der.empty()) return std::nullopt;
  const unsigned char* at = der.data();
  // The call moves the pointer it is given, hence the separate variable.
  X509* cert = d2i_X509(nullptr, &at, static_cast<long>(der.size()));
  ERR_clear_error();
  if (cert == nullptr) return std::nullopt;
  tls_cert_info info;
  leaf_fields(cert, info);
  X509_free(cert);
  return info;
}

void tls_free_keys(tls_keys* keys) {
  if (keys == nullptr) return;
  SSL_CTX_free(keys->ctx);
  delete keys;
}

int tls_new_session(tls_session** session, tls_keys* keys, const tls_session_id* id) {
  *session = nullptr;
  if (keys == nullptr) return -1;
  auto s = std::make_unique<tls_session>();
  s->ssl = SSL_new(keys->ctx);
  if (s->ssl == nullptr) return -1;
  s->rbio = BIO_new(BIO_s_mem());
  s->wbio = BIO_new(BIO_s_mem());
  // Until SSL_set_bio hands them over, the BIOs belong to this function and are freed one by one,
  // null being allowed. Afterwards SSL_free releases both.
  if (s->rbio == nullptr || s->wbio == nullptr) {
    BIO_free(s->rbio);
    BIO_free(s->wbio);
    SSL_free(s->ssl);
    return -1;
  }
  // An empty read BIO means "more is coming", not the end of the stream.
  BIO_set_mem_eof_return(s->rbio, -1);
  SSL_set_bio(s->ssl, s->rbio, s->wbio);
  SSL_set_connect_state(s->ssl);
  SSL_set_ex_data(s->ssl, session_index(), s.get());
  SSL_set_info_callback(s->ssl, note_alert);
  // This only offers the old session. The peer may decline, and a full handshake follows;
  // tls_session_resumed tells which it was.
  if (id != nullptr && id->session != nullptr) SSL_set_session(s->ssl, id->session);
  *session = s.release();
  return 0;
}

void tls_delete_session(tls_session* session) {
  if (session == nullptr) return;
  SSL_free(session->ssl);
  delete session;
}

// Has to be called before the peer's certificate arrives. The name is copied, but arg is kept as a
// bare pointer and must stay valid; the flag keeps an empty name apart from none.
void tls_set_validator(tls_session* session, tls_validator validator, const char* expected_name, void* arg) {
  session->validator = validator;
  session->has_expected_name = expected_name != nullptr;
  session->expected_name = expected_name != nullptr ? expected_name : "";
  session->arg = arg;
}

int tls_encode_client_hello(tls_session* session, sslBuf_t* out) {
  const int r = SSL_do_handshake(session->ssl);
  // Wanting to read is the normal outcome: the hello has been written and the read BIO is still
  // empty. A repeat after TLS_FULL makes no second hello, it only drains the first.
  if (r <= 0 && SSL_get_error(session->ssl, r) != SSL_ERROR_WANT_READ) {
    ERR_clear_error();
    return TLS_ERROR;
  }
  return drain_output(session, out) ? 0 : TLS_FULL;
}

// What an earlier call left over goes out first, so a call may return without consuming input.
// Otherwise it takes one record from in, moves in->start past it, and either advances the
// handshake or decodes data.
int tls_decode(tls_session* s, sslBuf_t* in, sslBuf_t* out, int* error, int* alert_level, int* alert_desc) {
  *error = 0;
  if (BIO_ctrl_pending(s->wbio) != 0) return drain_output(s, out) ? TLS_SEND_RESPONSE : TLS_FULL;
  if (!s->plain.empty()) return hand_plain(s, out) ? TLS_PROCESS_DATA : TLS_FULL;
  // One whole record at a time, so that nothing decodable waits inside the
  // library while the caller waits on the socket.
  if (in->length() < kRecordHeader) return TLS_PARTIAL;
  // The length sits in bytes 3 and 4 of the header, high byte first: 01 2C means 300, so the
  // record takes 305 bytes.
  const std::size_t record = kRecordHeader + zuk::be::read16(in->buf, in->start + 3);
  if (in->length() < record) return TLS_PARTIAL;
  BIO_write(s->rbio, in->buf.data() + in->start, static_cast<int>(record));
  in->start += record;

  // Forgotten before each record, so that an alert seen below came with this one.
  s->read_alert = -1;
  if (!SSL_is_init_finished(s->ssl)) {
    const int r = SSL_do_handshake(s->ssl);
    if (r <= 0) {
      const int e = SSL_get_error(s->ssl, r);
      if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) {
        // A fatal alert from the peer also makes the handshake call fail, so it is looked for
        // first and reported as an alert rather than an error.
        if (s->read_alert >= 0) return alert_answer(s, alert_level, alert_desc);
        return failure(s, out, error);
      }
    }
    // Checked even when the handshake has just finished: in a resumed one the client speaks last,
    // and its final message is still waiting here.
    if (BIO_ctrl_pending(s->wbio) != 0) return drain_output(s, out) ? TLS_SEND_RESPONSE : TLS_FULL;
    return TLS_SUCCESS;
  }
  std::array<std::uint8_t, 4096> chunk{};
  // Reads until the library wants more input, as one record may exceed the chunk: 10000 bytes come
  // as 4096, 4096 and 1808.
  for (;;) {
    const int n = SSL_read(s->ssl, chunk.data(), static_cast<int>(chunk.size()));
    if (n > 0) {
      s->plain.insert(s->plain.end(), chunk.begin(), chunk.begin() + n);
      continue;
    }
    const int e = SSL_get_error(s->ssl, n);
    if (e == SSL_ERROR_WANT_READ) break;
    if (e == SSL_ERROR_ZERO_RETURN || s->read_alert >= 0) {
      ERR_clear_error();
      // An end without a noted alert is passed on as a warning with description 0, which is
      // close_notify.
      if (s->read_alert < 0) s->read_alert = SSL3_AL_WARNING << 8;
      return alert_answer(s, alert_level, alert_desc);
    }
    return failure(s, out, error);
  }
  if (!s->plain.empty()) return hand_plain(s, out) ? TLS_PROCESS_DATA : TLS_FULL;
  if (BIO_ctrl_pending(s->wbio) != 0) return drain_output(s, out) ? TLS_SEND_RESPONSE : TLS_FULL;
  return TLS_SUCCESS;
}

// The result counts encoded bytes, not bytes of data. After TLS_FULL the call has to be repeated
// with the same data: the record is already encoded, so the data passed then is not looked at.
int tls_encode(tls_session* session, const std::uint8_t* data, std::size_t len, sslBuf_t* out) {
  if (!SSL_is_init_finished(session->ssl)) return TLS_ERROR;
  // Bytes still waiting from a refused encode are that same record.
  if (BIO_ctrl_pending(session->wbio) == 0 && len != 0) {
    if (SSL_write(session->ssl, data, static_cast<int>(len)) != static_cast<int>(len)) {
      ERR_clear_error();
      return TLS_ERROR;
    }
  }
  const std::size_t before = out->end;
  if (!drain_output(session, out)) return TLS_FULL;
  return static_cast<int>(out->end - before);
}

int tls_encode_closure_alert(tls_session* session, sslBuf_t* out) {
  // Zero is no error here: it means that our alert is written and the peer's has not been seen
  // yet.
  if (SSL_shutdown(session->ssl) < 0) ERR_clear_error();
  return drain_output(session, out) ? 0 : TLS_FULL;
}

bool tls_handshake_complete(const tls_session* session) { return SSL_is_init_finished(session->ssl) == 1; }

bool tls_session_resumed(const tls_session* session) { return SSL_session_reused(session->ssl) == 1; }

tls_session_id* tls_get_session_id(tls_session* session) {
  // This takes a reference of its own, so the identifier outlives the session and has to be
  // released with tls_free_session_id.
  SSL_SESSION* s = SSL_get1_session(session->ssl);
  if (s == nullptr) return nullptr;
  return new tls_session_id{s};
}

void tls_free_session_id(tls_session_id* id) {
  if (id == nullptr) return;
  SSL_SESSION_free(id->session);
  delete id;
}
