// A gateway peer for the tests: listens on a free loopback port (written to
// the port file), over TLS or plain TCP, checks the login digest frame that
// opens every session, then answers each frame in order by sending its
// payload back (compressed when asked), except payloads marked 0x82, which
// get no reply. Every payload received is recorded in the log file. Told so,
// it stalls, resets the connection or sends garbage after the login.
// As an initialisation service (modes init, init-close, init-empty,
// refuse) it takes no login: it reads the terminal's four identity frames,
// answers with the password (init-close closes instead, init-empty sends an
// empty one) and reads the terminal's "OK"; refuse closes every connection
// at once. As a blank terminal's gateway (mode blank) it initialises on its
// first connection and serves every later one as in mode normal, logging
// in the password it handed out.
// Given a directory of pages, it speaks binary HTTP instead: each GET is
// answered in order with the page of that address (404 when none, 304 when
// the request's entity tag matches), each POST is recorded in the log and
// answered with 204 unless it asks for no answer. Stopped by SIGTERM.
// Given a directory of replies too, a POST to a path P is answered with a
// document of the directory P there (200, "text/xml"): the one named by the
// first name of that directory that occurs in the post (a configuration
// request names its object), else "reply"; its n-th such post takes
// "<name>.<n>" when that file exists, so a gateway can answer "failed" once
// and "ok" after. A post without a document is answered with 204. Told a
// path and a delay, it answers the posts to that path after the delay, as
// a slow authorisation does. Told rules of refusal, each a path and a
// count, it refuses that many posts to the path, answering each with an
// error status or with a document no reader takes, as a gateway that is
// reachable and will not take them; a rule may refuse only the days or only
// the record files posted to the reconciliation address, and a post is
// refused by the first rule, in their order, that it matches and that has
// posts left to refuse. A refused post touches neither the books nor the
// replies' counts, and each refusal is a line of the log naming the day or
// file it was.
// Told the sales' path (--reconcile), it keeps books of the sales posted
// there and answers a reconciliation as a gateway would: "ok" when the
// totals are the sales it approved in their range of ids, else "failed",
// and takes the record files that follow (gateway_recon.h); its log names
// each sale it reconciled. Without it the replies directory answers.
// Told a port, it listens there, so that a gateway stopped and started
// again is found where the terminal was told.
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "network/media/istp.h"
#include "tests/network/media/gateway/gateway_recon.h"
#include "utils/common/byte_order.h"

namespace {

// A rule of refusal: `count` posts to `path` (of the kind `only`, when
// given) are refused with the error `status`, or with a document no reader
// takes (`garbage`).
struct refusal {
  std::string path;
  std::optional<gateway::ReconKind> only;
  int count = 0;
  int status = 404;
  bool garbage = false;
};

struct options {
  std::string port_file, cert, key, itid, password, log, pages, replies, mode = "normal";
  std::uint32_t id = 0;
  // A terminal's id is a counter that moves with every request; a gateway
  // that knows only the password takes it from the login frame.
  bool any_id = false;
  bool compress = false;
  // Posts to this path are answered after delay_ms.
  std::string delayed_path;
  int delay_ms = 0;
  // The rules of refusal, in the order given: the first that matches a
  // post and has posts left refuses it.
  std::vector<refusal> refusals;
  // The path of the sales whose books answer reconciliations; empty: the
  // replies directory answers them.
  std::string sales_path;
  std::uint16_t port = 0;
};

constexpr const char* kReconciliationPath = "/vas/reconciliation";

// The words of --refuse-post that name a kind of post, and how the log
// names one post of that kind.
constexpr const char* kDaysWord = "days";
constexpr const char* kFilesWord = "files";
const char* kind_name(gateway::ReconKind kind) {
  return kind == gateway::ReconKind::day ? "day" : "file";
}

gateway::Books& books() {
  static gateway::Books b;
  return b;
}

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
  std::uint32_t id = o.id;
  if (o.any_id && frame.size() >= expected.size()) id = zuk::be::read32(frame.buffer, o.itid.size());
  zuk::be::write32(expected, o.itid.size(), id);
  const std::string text = o.password + std::to_string(id);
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

// Whole lines of the books into the log.
void note(const options& o, const std::string& lines) {
  if (!o.log.empty() && !lines.empty()) std::ofstream(o.log, std::ios::app) << lines;
}

// Reads one binary HTTP field value at `at`: a uintvar, or a text without
// its quote byte. False when the request ends first.
bool read_uintvar(const std::vector<std::uint8_t>& b, std::size_t& at, std::uint32_t& v) {
  v = 0;
  for (int n = 0; n < 5 && at < b.size(); ++n) {
    const std::uint8_t byte = b[at++];
    v = (v << 7) | (byte & 0x7Fu);
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

bool read_text(const std::vector<std::uint8_t>& b, std::size_t& at, std::size_t end, std::string& text) {
  if (at < end && b[at] == 0x7F) ++at;
  const std::size_t start = at;
  while (at < end && b[at] != 0) ++at;
  if (at >= end) return false;
  text.assign(b.begin() + static_cast<std::ptrdiff_t>(start), b.begin() + static_cast<std::ptrdiff_t>(at));
  ++at;
  return true;
}

// A request's address and its fields, up to where the data of a post begins.
struct http_request_view {
  std::uint8_t type = 0;
  std::string uri, etag;
  bool no_answer = false;
  std::size_t data_at = 0;
};

// The fields of a GET or a POST, as the browser writes them; the second
// length counts what follows the address up to the data.
bool parse_request(const std::vector<std::uint8_t>& b, http_request_view& r) {
  if (b.empty()) return false;
  r.type = b[0];
  std::size_t at = 1;
  std::uint32_t uri_len = 0, fields_len = 0;
  if (!read_uintvar(b, at, uri_len) || !read_uintvar(b, at, fields_len)) return false;
  if (uri_len + fields_len > b.size() - at) return false;
  r.uri.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + uri_len));
  at += uri_len;
  const std::size_t end = at + fields_len;
  r.data_at = end;
  std::string text;
  if (r.type == 0x61 && !read_text(b, at, end, text)) return false;  // the content type
  while (at < end) {
    const std::uint8_t code = b[at++];
    switch (code) {
      case 0x99:
        if (!read_text(b, at, end, r.etag)) return false;
        break;
      case 0x97: at += 5; break;
      case 0x8D: at += 4; break;
      case 0xC7: at += 1; break;
      case 0x82: r.no_answer = true; break;
      case 0xA9:
      case 0xBC:
      case 0xBF:
      case 0xC1:
        if (!read_text(b, at, end, text)) return false;
        break;
      default: return false;
    }
  }
  return at == end;
}

// A page's path under the pages directory: an absolute address names this
// gateway whatever its host.
std::string path_of(const std::string& uri) {
  const auto scheme = uri.find("://");
  if (scheme == std::string::npos) return uri;
  const auto path = uri.find('/', scheme + 3);
  return path == std::string::npos ? std::string() : uri.substr(path);
}

std::string etag_of(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t h = 2166136261u;
  for (std::uint8_t c : bytes) h = (h ^ c) * 16777619u;
  char text[12];
  std::snprintf(text, sizeof text, "e%08x", h);
  return text;
}

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}};
}

// The document answering a post of `data` to `path`, when the replies
// directory has one. Posts are counted per answer name for the whole run.
std::optional<std::vector<std::uint8_t>> post_reply(const options& o, const std::string& path,
                                                    const std::vector<std::uint8_t>& data) {
  static std::map<std::string, int> posts_seen;
  namespace fs = std::filesystem;
  if (o.replies.empty() || path.find("..") != std::string::npos) return std::nullopt;
  const fs::path dir = fs::path(o.replies) / fs::path(path).relative_path();
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find('.') == std::string::npos) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  std::string chosen = "reply";
  for (const std::string& name : names) {
    if (std::search(data.begin(), data.end(), name.begin(), name.end()) != data.end()) {
      chosen = name;
      break;
    }
  }
  const int n = ++posts_seen[path + "/" + chosen];
  if (auto numbered = read_file(dir / (chosen + "." + std::to_string(n)))) return numbered;
  return read_file(dir / chosen);
}

// A 200 reply of `type` carrying `body`.
std::vector<std::uint8_t> ok_reply(const std::string& type, const std::vector<std::uint8_t>& body,
                                   const std::string& etag = {}) {
  std::vector<std::uint8_t> fields(type.begin(), type.end());
  fields.push_back(0);
  if (!etag.empty()) {
    fields.push_back(0x93);
    fields.insert(fields.end(), etag.begin(), etag.end());
    fields.push_back(0);
  }
  std::vector<std::uint8_t> reply{0x04, 0x20, static_cast<std::uint8_t>(fields.size())};
  reply.insert(reply.end(), fields.begin(), fields.end());
  reply.insert(reply.end(), body.begin(), body.end());
  return reply;
}

// The status byte of binary HTTP for an error status: 400 to 431 from 0x40,
// 500 to 531 from 0x60.
std::optional<std::uint8_t> error_status_byte(int status) {
  if (status >= 400 && status <= 431) return static_cast<std::uint8_t>(0x40 + (status - 400));
  if (status >= 500 && status <= 531) return static_cast<std::uint8_t>(0x60 + (status - 500));
  return std::nullopt;
}

// The refusal of this post of `data` to `path`: by the first rule that
// matches it and has posts left, each rule counting its own for the whole
// run. Logged as a line of its own, with the kind of a reconciliation post,
// so that the log's reader knows a day or file that comes again later was
// not counted the first time.
std::optional<refusal> take_refusal(const options& o, const std::string& path,
                                    const std::vector<std::uint8_t>& data) {
  static std::vector<int> refused_so_far(o.refusals.size(), 0);
  // Asked of a reconciliation only; built at once, without a conditional
  // over an optional, which an optimised build takes for maybe unset.
  std::optional<gateway::ReconKind> kind;
  if (path == kReconciliationPath) kind = gateway::recon_kind(data);
  for (std::size_t i = 0; i < o.refusals.size(); ++i) {
    const refusal& r = o.refusals[i];
    if (r.path != path || (r.only && r.only != kind) || refused_so_far[i] >= r.count) continue;
    const int n = ++refused_so_far[i];
    note(o, "refused post " + path + (kind ? std::string(" ") + kind_name(*kind) : std::string()) + " (" +
                std::to_string(n) + " of " + std::to_string(r.count) + "): " +
                (r.garbage ? std::string("garbage document") : "status " + std::to_string(r.status)) + "\n");
    return r;
  }
  return std::nullopt;
}

// The answer to a refused post: its error status, or a 200 document with a
// bare string where its root element should be, which no reader of the
// terminal's takes.
std::vector<std::uint8_t> refusal_reply(const refusal& r) {
  if (r.garbage) return ok_reply("text/xml", {3, 1, 4, 0, 0x03, 'g', 'a', 'r', 'b', 'a', 'g', 'e', 0});
  return {0x04, *error_status_byte(r.status)};
}

// The reply to one request, or nothing when none is wanted.
std::optional<std::vector<std::uint8_t>> http_answer(const options& o, const BufferHolder& payload) {
  http_request_view r;
  if (!parse_request(payload.buffer, r)) return std::vector<std::uint8_t>{0x04, 0x60};
  if (r.type == 0x61) {
    BufferHolder data;
    data.buffer.assign(payload.buffer.begin() + static_cast<std::ptrdiff_t>(r.data_at), payload.buffer.end());
    record(o, "post " + r.uri, data);
    const std::string path = path_of(r.uri);
    // Refused before the books see it: a refused sale is not approved, a
    // refused reconciliation or record file reconciles nothing.
    const auto refused = take_refusal(o, path, data.buffer);
    if (!refused && !o.sales_path.empty() && path == o.sales_path) books().approve(data.buffer);
    if (r.no_answer) return std::nullopt;
    if (!o.delayed_path.empty() && path == o.delayed_path)
      std::this_thread::sleep_for(std::chrono::milliseconds(o.delay_ms));
    if (refused) return refusal_reply(*refused);
    // The books answer once the delay is over, as the gateway decides then.
    if (!o.sales_path.empty() && path == kReconciliationPath) {
      std::string lines;
      const auto reply = books().reconcile(data.buffer, lines);
      note(o, lines);
      if (reply) return ok_reply("text/xml", *reply);
    }
    if (auto document = post_reply(o, path_of(r.uri), data.buffer)) return ok_reply("text/xml", *document);
    return std::vector<std::uint8_t>{0x04, 0x24, 0x00};
  }
  if (r.uri.find("..") != std::string::npos) return std::vector<std::uint8_t>{0x04, 0x44};
  std::ifstream page(o.pages + "/" + path_of(r.uri), std::ios::binary);
  if (!page) return std::vector<std::uint8_t>{0x04, 0x44};
  const std::vector<std::uint8_t> body{std::istreambuf_iterator<char>(page), {}};
  const std::string etag = etag_of(body);
  if (r.etag == etag) return std::vector<std::uint8_t>{0x04, 0x34, 0x00};
  const bool css = r.uri.size() > 4 && r.uri.compare(r.uri.size() - 4, 4, ".css") == 0;
  return ok_reply(css ? "text/css" : "text/tml", body, etag);
}

// The initialisation service's side: four frames in, the password out, the
// acknowledgement in.
void serve_init(const options& o, const peer& p) {
  BufferHolder payload;
  for (int i = 0; i < 4; ++i) {
    if (!read_frame(p, payload)) return;
    record(o, "frame", payload);
  }
  if (o.mode == "init-close") return;
  const std::string password = o.mode == "init-empty" ? std::string() : o.password;
  if (!p.write_all(frame_of(std::vector<std::uint8_t>(password.begin(), password.end()), false))) return;
  if (read_frame(p, payload)) record(o, "frame", payload);
}

void serve(const options& o, const peer& p, bool first) {
  if (o.mode.starts_with("init") || (o.mode == "blank" && first)) {
    serve_init(o, p);
    return;
  }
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
    if (!o.pages.empty()) {
      const auto reply = http_answer(o, payload);
      if (reply && !p.write_all(frame_of(*reply, o.compress))) return;
      continue;
    }
    if (!payload.buffer.empty() && payload.buffer[0] == 0x82) continue;
    if (!p.write_all(frame_of(payload.buffer, o.compress))) return;
  }
}

// A whole decimal number, nothing after it.
std::optional<int> whole_number(std::string_view text) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

// --refuse-post's PATH, COUNT, optional HOW (a status, or "garbage") and
// optional WHAT ("days" or "files", only for the reconciliation address),
// from argv[i + 1] on; `i` left on the last argument taken. WHAT is told
// from HOW by its word and comes last: any word after it is refused as
// an unknown option.
std::optional<refusal> parse_refusal(int argc, char** argv, int& i) {
  if (i + 2 >= argc) return std::nullopt;
  refusal r;
  r.path = argv[++i];
  const auto count = whole_number(argv[++i]);
  if (r.path.empty() || r.path.starts_with("--") || !count || *count < 0) return std::nullopt;
  r.count = *count;
  const auto word_follows = [&] { return i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--"); };
  const auto kind_follows = [&] {
    return word_follows() &&
           (argv[i + 1] == std::string_view(kDaysWord) || argv[i + 1] == std::string_view(kFilesWord));
  };
  if (word_follows() && !kind_follows()) {
    const std::string_view how = argv[++i];
    if (how == "garbage") {
      r.garbage = true;
    } else {
      const auto status = whole_number(how);
      if (!status || !error_status_byte(*status)) return std::nullopt;
      r.status = *status;
    }
  }
  if (kind_follows()) {
    // Only the reconciliation address takes both kinds: elsewhere the rule
    // would never refuse anything.
    if (r.path != kReconciliationPath) return std::nullopt;
    r.only = argv[++i] == std::string_view(kDaysWord) ? gateway::ReconKind::day : gateway::ReconKind::file;
  }
  return r;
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
    else if (a == "--id") {
      const std::string id = next();
      o.any_id = id == "any";
      o.id = o.any_id ? 0 : static_cast<std::uint32_t>(std::stoul(id));
    }
    else if (a == "--password") o.password = next();
    else if (a == "--mode") o.mode = next();
    else if (a == "--log") o.log = next();
    else if (a == "--pages") o.pages = next();
    else if (a == "--replies") o.replies = next();
    else if (a == "--compress") o.compress = true;
    else if (a == "--delay-post") {
      o.delayed_path = next();
      o.delay_ms = std::stoi(next());
    }
    else if (a == "--refuse-post") {
      const auto r = parse_refusal(argc, argv, i);
      if (!r) return false;
      o.refusals.push_back(*r);
    }
    else if (a == "--reconcile") o.sales_path = next();
    else if (a == "--port") o.port = static_cast<std::uint16_t>(std::stoul(next()));
    else return false;
  }
  return !o.port_file.empty();
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: test_gateway --port-file F [--tls CERT KEY] --itid T --id N|any --password P "
                         "[--mode normal|stall|reset|garbage|init|init-close|init-empty|refuse|blank] [--compress] [--log F] [--pages DIR [--replies DIR] [--reconcile SALES_PATH]] [--delay-post PATH MS] "
                         "[--refuse-post PATH COUNT [STATUS|garbage] [days|files]]... [--port N]\n"
                         "  --refuse-post: a rule: COUNT posts to PATH (with --pages) are answered with the "
                         "error STATUS (404 when not given; 400-431 or 500-531) or, with garbage, a document "
                         "the terminal cannot read. With days or files (PATH /vas/reconciliation only) it "
                         "refuses only the days' totals or only the stored record files posted there, the "
                         "other kind going to the books. Rules are kept in the order given, each counting "
                         "its own: a post is refused by the first that matches it and has posts left, and "
                         "answered as usual when none has. A refused post reconciles nothing and is a line "
                         "of the log naming the day or file and how it was refused; the terminal sends it "
                         "again later. E.g.\n"
                         "    --refuse-post /vas/reconciliation 1 days\n"
                         "      the first end of day's totals answered with 404, record files taken\n"
                         "    --refuse-post /vas/reconciliation 1 garbage files\n"
                         "      the first record file answered with garbage, taken when sent again\n");
    return 2;
  }
  // A terminal that hung up before its answer (STOP) must not end the
  // gateway: a write to it fails instead.
  ::signal(SIGPIPE, SIG_IGN);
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
  a.sin_port = htons(o.port);
  socklen_t len = sizeof a;
  const int reuse = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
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
  for (bool first = true;;) {
    peer p;
    p.fd = ::accept(listener, nullptr, nullptr);
    if (p.fd < 0) continue;
    if (o.mode == "refuse") {
      ::close(p.fd);
      continue;
    }
    if (ctx != nullptr) {
      p.ssl = SSL_new(ctx);
      SSL_set_fd(p.ssl, p.fd);
      if (SSL_accept(p.ssl) == 1) serve(o, p, first);
      if (o.mode != "reset") SSL_shutdown(p.ssl);
      SSL_free(p.ssl);
      ERR_clear_error();
    } else {
      serve(o, p, first);
    }
    ::close(p.fd);
    first = false;
  }
}
