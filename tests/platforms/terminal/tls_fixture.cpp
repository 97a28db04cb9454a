/*
 * Makes a small set of certificates in memory and runs the openssl command as a TLS server that
 * presents one of them. test_pki_get builds the set on first use and shares it for the rest of the
 * process. A test hands one of its certificates to test_tls_server, which writes certificate and
 * key to a temporary directory, starts the server as a child process and polls the port until it
 * accepts a connection. Failure to start shows only in ready(), so check that before using port().
 */
#include "tests/platforms/terminal/tls_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

namespace {

constexpr long kDay = 86400;
// Midnight UTC at the start of 2051, in seconds since 1970.
constexpr std::time_t kStartOf2051 = 2556144000;

// Written without a cipher, so the server can load the key without asking for a passphrase.
std::string pem_of_key(EVP_PKEY* key) {
  BIO* b = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  // This points into the BIO's own memory, so the text must be copied before BIO_free.
  const long len = BIO_get_mem_data(b, &data);
  std::string out(data, static_cast<std::size_t>(len));
  BIO_free(b);
  return out;
}

std::string pem_of_cert(X509* cert) {
  BIO* b = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(b, cert);
  char* data = nullptr;
  const long len = BIO_get_mem_data(b, &data);
  std::string out(data, static_cast<std::size_t>(len));
  BIO_free(b);
  return out;
}

// Has no destructor: whoever holds it last must free cert and key, while pem lives on by itself.
struct issued {
  test_cert pem;
  X509* cert;
  EVP_PKEY* key;
};

void add_ext(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  // X509_add_ext stores a copy, so the extension made here is still ours to free.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Signed by issuer (self-signed without one), valid from..to days from now.
issued make_cert(const char* cn, const issued* issuer, long from_days, long to_days, bool is_ca) {
  // Gives each certificate of the process its own serial number, as those of one issuer must
  // differ.
  static long serial = 1;
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // The field counts from zero, so 2 means X.509 version 3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
  // The offset is in seconds from now and may be negative: -10 days is -864000.
  X509_gmtime_adj(X509_getm_notBefore(cert), from_days * kDay);
  X509_gmtime_adj(X509_getm_notAfter(cert), to_days * kDay);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  X509_set_issuer_name(cert, issuer != nullptr ? X509_get_subject_name(issuer->cert) : name);
  X509* signer = issuer != nullptr ? issuer->cert : cert;
  add_ext(cert, signer, NID_basic_constraints, is_ca ? "critical,CA:TRUE" : "CA:FALSE");
  if (is_ca) add_ext(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  // Signing comes last because the signature covers all the fields set above.
  X509_sign(cert, issuer != nullptr ? issuer->key : key, EVP_sha256());
  return {{pem_of_cert(cert), pem_of_key(key)}, cert, key};
}

test_pki build_pki() {
  const issued ca = make_cert("Test Root", nullptr, -10, 3650, true);
  const issued other = make_cert("Other Root", nullptr, -10, 3650, true);
  test_pki pki;
  pki.ca = ca.pem;
  pki.other_ca = other.pem;
  // Keeps only the PEM text, since a leaf signs nothing further; the two roots stay alive until
  // the last leaf is signed.
  auto leaf = [&](const char* cn, const issued& by, long from, long to) {
    issued i = make_cert(cn, &by, from, to, false);
    X509_free(i.cert);
    EVP_PKEY_free(i.key);
    return i.pem;
  };
  pki.good = leaf("127.0.0.1", ca, -1, 365);
  pki.expired = leaf("127.0.0.1", ca, -730, -365);
  pki.wrong_cn = leaf("gateway.invalid", ca, -1, 365);
  pki.untrusted = leaf("127.0.0.1", other, -1, 365);
  pki.not_yet_valid = leaf("127.0.0.1", ca, 365, 730);
  // The division drops the part day, so with 9000.4 days left the certificate ends 0.4 days before
  // 2051.
  pki.past_2049 = leaf("127.0.0.1", ca, -1, (kStartOf2051 - std::time(nullptr)) / kDay);
  for (const issued* i : {&ca, &other}) {
    X509_free(i->cert);
    EVP_PKEY_free(i->key);
  }
  return pki;
}

// The probe connects and hangs up at once, without a TLS handshake.
bool can_connect(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

const test_pki& test_pki_get() {
  static const test_pki pki = build_pki();
  return pki;
}

std::uint16_t free_loopback_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port makes bind pick a free one, which getsockname then reads back. Once the socket
  // is closed, another process may take that port.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

test_tls_server::test_tls_server(const test_cert& cert) {
  // A writable array, as mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/tls_server_XXXXXX";
  // The directory name and pid keep their initial values, so the destructor has nothing to undo.
  if (::mkdtemp(dir) == nullptr) return;
  dir_ = dir;
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // server starts.
  std::ofstream(dir_ + "/cert.pem") << cert.cert_pem;
  std::ofstream(dir_ + "/key.pem") << cert.key_pem;
  // A few tries, should another process take the port first.
  for (int attempt = 0; attempt < 3 && !ready_; ++attempt) {
    port_ = free_loopback_port();
    const std::string accept = "127.0.0.1:" + std::to_string(port_);
    const std::string cert_file = dir_ + "/cert.pem";
    const std::string key_file = dir_ + "/key.pem";
    pid_ = ::fork();
    if (pid_ == 0) {
      std::freopen("/dev/null", "r", stdin);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      ::execlp("openssl", "openssl", "s_server", "-accept", accept.c_str(), "-cert", cert_file.c_str(), "-key",
               key_file.c_str(), "-rev", "-quiet", static_cast<char*>(nullptr));
      // Reached only if execlp fails. _Exit skips the exit handlers and stream buffers the child
      // inherited from the test process.
      std::_Exit(127);
    }
    // Up to 10 s for the server to listen.
    for (int i = 0; i < 200 && !ready_; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // The child has ended and been reaped, so its pid must not be signalled later; the next
        // attempt takes a new port.
        pid_ = -1;
        break;
      }
      if (can_connect(port_)) ready_ = true;
      else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
}

test_tls_server::~test_tls_server() {
  // The check matters: kill with -1 would signal every process the user may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  if (!dir_.empty()) {
    // rmdir removes only an empty directory, so the files go first.
    std::remove((dir_ + "/cert.pem").c_str());
    std::remove((dir_ + "/key.pem").c_str());
    ::rmdir(dir_.c_str());
  }
}
