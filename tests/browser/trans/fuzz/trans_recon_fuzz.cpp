// Fuzz entry point of the reconcile step over the gateway's whole replies.
//
// The input is the replies in the order of the posts they answer: the first
// answers the day's reconciliation, the next ones the record files that the
// walk sends after "failed" (the rotated file "SVC101", then the current
// one "SVC1"). Replies are separated by the four bytes 0A 2D 2D 0A
// ("\n--\n"); each is served whole, in a frame of its own, as the binary
// HTTP reply the gateway sends (status, header fields, content). An empty
// reply: the gateway takes the post and closes without answering. Past the
// last reply the gateway cannot be reached: the connection is refused, so
// that the empty input refuses the reconciliation itself.
//
// Every input starts from the same day: the service's totals (three sales
// from id 1 to 3) and its two record files. Whatever the replies, either
// the step answers 0 and the day was answered (totals empty, no kept
// document "_SVC1.eod", no file left), or it fails and the day is kept whole
// (the totals, count and ids as before, the record files byte for byte, and
// the document posted kept byte for byte, unless the connection was refused
// before it left). Only after a "failed" that was read may a failing step
// have taken the day: the totals are then empty and the files that the walk
// did not send are set apart ("_SVC101", "_SVC1"), whole. No file is lost:
// each is where it was, set apart, or was posted whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/http/http_client.h"
#include "browser/http/http_init.h"
#include "browser/http/http_parser.h"
#include "browser/services/services.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_state.h"
#include "browser/trans/trans_steps.h"
#include "browser/trans/trans_vars.h"
#include "cmake/fuzz_reach.h"
#include "tests/browser/http/gateway_peer_ops.h"
#include "tests/network/media/fake_vars.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/common/byte_order.h"
#include "utils/common/var_text_reader.h"
#include "varlib/varlib.h"

namespace {

using http_test::Bytes;
using http_test::GatewayPeer;
using http_test::peer;
using zuk_fuzz::expect;

namespace fs = std::filesystem;

constexpr char kService[] = "SVC1";
constexpr char kKeptDay[] = "_SVC1.eod";
constexpr uint8_t kSeparator[] = {'\n', '-', '-', '\n'};
// The record files in the order the walk sends them.
const char* const kWalk[] = {"SVC101", "SVC1"};

zuk_fuzz::Reach reached_ok{"the day answered \"ok\""};
zuk_fuzz::Reach reached_all_sent{"the day answered \"failed\" and every record file sent"};
zuk_fuzz::Reach reached_walk_stopped{"the day answered \"failed\" and the walk stopped"};
zuk_fuzz::Reach reached_unreadable{"the day's reply served and not read as an answer"};

// The replies of the input, the connection being served and how many were
// refused.
struct Script {
  std::vector<Bytes> replies;
  std::size_t connection = 0;
  int refused = 0;
};

Script& script() {
  static Script s;
  return s;
}

std::vector<Bytes> split(const uint8_t* data, std::size_t size) {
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
const NetworkOps& scripted_ops() {
  static const NetworkOps ops = [] {
    NetworkOps o = http_test::kPeerOps;
    o.connect = [](std::uint32_t, const char*, std::uint16_t, nt_predial_mode, nt_progress_fn) {
      GatewayPeer& p = peer();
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

// A sale as the record files keep it: its id, type "01", amount 50 and
// currency "978".
Bytes sale(char id) {
  return {0x00, 0x01, 0x86, 0x00, 0x00, 0x17, 0x03, static_cast<uint8_t>(id), 0x00, 0x00, 0x00, 0x36, 0x03, '0',
          '1',  0x00, 0x00, 0x01, 0x05, 0x03, '5',  '0', 0x00, 0x00, 0x01, 0x07, 0x03, '9', '7', '8', 0x00, 0x01};
}

// The totals with their count and ids.
struct Totals {
  std::vector<uint8_t> storage;
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t count = 0;
  bool operator==(const Totals&) const = default;
};

// The day's totals: one total of type "01" in "978", three sales of 50.
Totals day_totals() {
  Totals t{{'0', '1', '9', '7', '8', 0, 0, 0, 0, 0, 0, 0, 0}, 1, 3, 3};
  zuk::le::write32(t.storage, 5, 3);
  zuk::le::write32(t.storage, 9, 150);
  return t;
}

tml_scope* service_scope() {
  static tml_scope* scope = nullptr;
  if (scope == nullptr) {
    auto s = VarlibCreateScope(kService);
    expect(s.ok(), "the service's scope cannot be opened");
    scope = *s;
  }
  return scope;
}

Totals read_totals() {
  tml_scope* scope = service_scope();
  const auto storage = trans_read_opaque(scope, "reconcil.storage");
  const auto start = trans_read_uint(scope, "transaction.recon.startid");
  const auto end = trans_read_uint(scope, "transaction.recon.endid");
  const auto count = trans_read_uint(scope, "transaction.recon.txncount");
  expect(storage && start && end && count, "the totals cannot be read");
  return {*storage, *start, *end, *count};
}

void write_totals(const Totals& t) {
  tml_scope* scope = service_scope();
  expect(trans_write_opaque(scope, "reconcil.storage", t.storage) &&
             trans_write_uint(scope, "transaction.recon.startid", t.start) &&
             trans_write_uint(scope, "transaction.recon.endid", t.end) &&
             trans_write_uint(scope, "transaction.recon.txncount", t.count) && VarlibCommitTxnData(scope) >= 0,
         "the totals cannot be written");
}

// The folder of the record files on the host: the simulated disk "c:" is
// the working folder.
fs::path trans_folder() {
  const std::string path = transrec_path(kService);
  expect(path.rfind("c:/", 0) == 0, "the record files are not on the disk");
  return fs::path(path.substr(3)).parent_path();
}

// Every file of the record files' folder with its bytes.
std::map<std::string, Bytes> stored() {
  std::map<std::string, Bytes> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(trans_folder(), ec)) {
    // Read whole at once: a byte at a time would cost each input more than
    // the step does.
    Bytes& bytes = out[entry.path().filename().string()];
    bytes.resize(static_cast<std::size_t>(entry.file_size()));
    std::ifstream in(entry.path(), std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    expect(in.good() || bytes.empty(), "a record file cannot be read");
  }
  expect(!ec, "the record files' folder cannot be listed");
  return out;
}

// The day every input starts from.
struct Day {
  std::map<std::string, Bytes> files;  // the service's record files by name
  std::map<std::string, Bytes> apart;  // each as the walk sets it apart
  std::map<std::string, Bytes> sent;   // the document each is posted as
  Bytes document;                      // the reconciliation of the totals
};

void restore(const Day& day) {
  trans_glob().close_kept();
  std::error_code ec;
  fs::remove_all(trans_folder(), ec);
  fs::create_directories(trans_folder());
  for (const auto& [name, bytes] : day.files) {
    std::ofstream out(trans_folder() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    expect(out.good(), "a record file cannot be written");
  }
  // Read again as at power-on, with no answer left.
  expect(TransRecInit() == 0, "the record files are not read");
  write_totals(day_totals());
}

// The document a post carries.
Bytes body_of(Bytes request) {
  uint8_t* body = nullptr;
  expect(http_parser_pure_post_get(request, &body) == 0, "a request is not a post");
  return Bytes(body, request.data() + request.size());
}

// What the step made of the day.
enum class Outcome { kept, answered_ok, all_sent, walk_stopped };

// Runs the step over `replies` from the day and checks what it left.
Outcome reconcile(const Day& day, std::vector<Bytes> replies) {
  restore(day);
  peer() = GatewayPeer{};
  peer().respond = [](const std::string&, const Bytes&) -> std::optional<Bytes> {
    return script().replies[script().connection];
  };
  script() = Script{std::move(replies), 0, 0};
  const int rc = txn_reconcil(service_scope());
  const GatewayPeer& p = peer();
  const Script& s = script();
  expect(rc <= 0, "the step answered above 0");
  expect(!http_is_open(), "the connection is left open");
  expect(trans_glob().recon_answer == trans_state::answer::none, "the answer is left for another step");
  expect(p.connects >= 1 && static_cast<std::size_t>(p.connects) <= 1 + std::size(kWalk), "posts past the walk");
  expect(s.refused <= 1 && (s.refused == 0 || rc != 0), "a refused connection passed");
  // One post per connection that was not refused, each to the address of
  // the reconciliations; the first is the day's document.
  expect(p.requests.size() == static_cast<std::size_t>(p.connects - s.refused), "a post per connection");
  for (const Bytes& request : p.requests)
    expect(GatewayPeer::address_of(request) == TRANS_RECON_URI, "a post to another address");
  if (!p.requests.empty()) expect(body_of(p.requests[0]) == day.document, "the day is not posted as its totals say");
  const std::map<std::string, Bytes> files = stored();
  if (p.connects == 1 && rc != 0) {
    // No answer read: the day whole, its document kept once it may have
    // reached the gateway.
    expect(read_totals() == day_totals(), "a day not answered lost its totals");
    std::map<std::string, Bytes> expected = day.files;
    if (!p.requests.empty()) expected[kKeptDay] = day.document;
    expect(files == expected, "a day not answered lost its files or its document");
    const trans_rec* rec = transrec_find(kService);
    expect(rec != nullptr && rec->id_cur_file == 1, "a day not answered lost its record list");
    return Outcome::kept;
  }
  // Answered: the day is taken, whatever the walk did.
  expect(read_totals() == Totals{}, "an answered day kept its totals");
  expect(files.count(kKeptDay) == 0, "an answered day kept its document");
  expect(transrec_find(kService) == nullptr, "an answered day kept its record list");
  if (p.connects == 1) {
    expect(files.empty(), "\"ok\" left files");
    return Outcome::answered_ok;
  }
  // "failed": the files in the walk's order, each gone once its post was
  // answered; the one whose post failed and those after it set apart whole.
  const std::size_t walked = static_cast<std::size_t>(p.connects - 1);
  const std::size_t sent = rc == 0 ? walked : walked - 1;
  expect(rc != 0 || sent == std::size(kWalk), "the walk answered 0 with files left");
  expect(p.requests.size() > sent, "a record file gone without its post");
  std::map<std::string, Bytes> left;
  for (std::size_t i = 0; i < std::size(kWalk); ++i) {
    const std::string name = kWalk[i];
    if (i + 1 < p.requests.size())
      expect(body_of(p.requests[i + 1]) == day.sent.at(name), "a record file is not posted whole");
    if (i >= sent) left["_" + name] = day.apart.at(name);
  }
  expect(files == left, "the files not sent are not set apart whole");
  return rc == 0 ? Outcome::all_sent : Outcome::walk_stopped;
}

// A reply carrying `content`, as the gateway sends a document.
Bytes reply(const Bytes& content) {
  Bytes out{0x04, 0x20, static_cast<uint8_t>(sizeof "text/xml")};
  for (const char c : std::string_view("text/xml")) out.push_back(static_cast<uint8_t>(c));
  out.push_back(0);
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

// The gateway's answer to a reconciliation.
Bytes answer(std::string_view status) {
  Bytes doc{0x03, 0x01, 0x04, 0x00, 0xAF, 0x3E, 0x03};
  doc.insert(doc.end(), status.begin(), status.end());
  doc.insert(doc.end(), {0x00, 0x01});
  return reply(doc);
}

void declare(tml_scope* scope, const char* name, tml_variable_type type, const void* value) {
  expect(VarlibAddToScope(scope, name, type, value, type, 24, 1024, nullptr) == 0, "a variable cannot be declared");
}

// The store, the client with the peer behind its connection, the service's
// day; proven with an "ok" and with a "failed" whose files are all sent.
const Day& ready() {
  static const Day day = [] {
    expect(zuk_fuzz::start_store("trans_recon") != nullptr, "the store does not start");
    const int32_t zero = 0;
    declare(system_scope, "cvbr.unique_id", TML_VAR_INT, &zero);
    declare(system_scope, "cvbr.post_id", TML_VAR_INT, &zero);
    declare(system_scope, "cvbr.submit_mode", TML_VAR_STRING, "online");
    service_set_current_id(kService);
    tml_scope* scope = service_scope();
    for (const char* name : {"transaction.recon.startid", "transaction.recon.endid", "transaction.recon.txncount"})
      declare(scope, name, TML_VAR_INT, &zero);
    declare(scope, "reconcil.storage", TML_VAR_OPAQUE, nullptr);
    // The connection's settings are the double's, not the store's.
    media_test::set_socket_defaults();
    media_test::vars()["cvbr.submit_mode"] = "online";
    common_set_var_text_reader(media_test::read_fake_var);
    expect(http_init(0) == 0, "the client does not start");
    net_connection_set_network(&scripted_ops());
    zuk_fuzz::quiet_trace();

    // The files as the terminal writes them: sales 1 and 2 in a rotated
    // file, sale 3 in the current one.
    Day d;
    std::error_code ec;
    fs::remove_all(trans_folder(), ec);
    expect(TransRecInit() == 0 && transrec_addtrans(kService, sale('1')) == 0 &&
               transrec_addtrans(kService, sale('2')) == 0 && transrec_addfile(*transrec_find(kService)) == 0 &&
               transrec_addtrans(kService, sale('3')) == 0,
           "the record files cannot be written");
    trans_glob().close_kept();
    d.files = stored();
    expect(d.files.size() == std::size(kWalk), "the record files are not two");
    for (const char* name : kWalk) {
      Bytes apart = d.files.at(name);
      const uint32_t used = zuk::le::read32(apart);
      expect(used < apart.size(), "a record file is not whole");
      apart[used] = 0x01;  // the END byte that closes a file set apart
      d.sent[name] = Bytes(apart.begin() + 4, apart.begin() + used + 1);
      d.apart[name] = std::move(apart);
    }
    write_totals(day_totals());
    expect(txn_create_recon_btml(scope, d.document) == 0, "the day's document cannot be made");

    expect(reconcile(d, {answer("ok")}) == Outcome::answered_ok, "\"ok\" is not acted on");
    expect(reconcile(d, {answer("failed"), {0x04, 0x20, 0x00}, {0x04, 0x20, 0x00}}) == Outcome::all_sent,
           "\"failed\" is not acted on");
    return d;
  }();
  return day;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Day& day = ready();
  std::vector<Bytes> replies = split(data, size);
  const bool served = !replies.empty() && !replies[0].empty();
  switch (reconcile(day, std::move(replies))) {
    case Outcome::kept:
      if (served) reached_unreadable.hit();
      break;
    case Outcome::answered_ok: reached_ok.hit(); break;
    case Outcome::all_sent: reached_all_sent.hit(); break;
    case Outcome::walk_stopped: reached_walk_stopped.hit(); break;
  }
  return 0;
}
