// Fuzz entry point of the reconcile step over the gateway's whole replies,
// from four starts.
//
// The first byte of the input chooses the start (its value modulo 4; the
// empty input starts from the fresh day), and its bit 2 whether the page was
// told that the gateway refused the kept day of starts 1 and 3:
//   0  a fresh day: the totals of sales 1 to 3, sales 1 and 2 in the rotated
//      file "SVC101", sale 3 in the current one "SVC1";
//   1  a kept day: the day of sales 1 to 3 set apart ("-SVC101", "-SVC1",
//      each closed by its END byte) with its document "-SVC1.eod", and a
//      current day of sale 4 in "SVC1" with its totals;
//   2  files an earlier walk left apart: sales 1 and 2 in "_SVC101", sale 3
//      in "_SVC1", before a fresh day of sales 4 to 6 (4 and 5 in "SVC101",
//      6 in "SVC1");
//   3  the kept day of 1, its document "-SVC1.eod" taken from the input: the
//      bytes up to the first separator.
// The rest of the input is the replies in the order of the posts they
// answer: the files asked for first, then the day, then the files the walk
// sends after "failed". Replies are separated by the four bytes 0A 2D 2D 0A
// ("\n--\n"); each is served whole, in a frame of its own, as the binary
// HTTP reply the gateway sends (status, header fields, content). An empty
// reply: the gateway takes the post and closes without answering. Past the
// last reply the gateway cannot be reached: the connection is refused.
//
// Each reply is read as the terminal reads it, by the client's parser and
// the answer's reader (each fuzzed on its own): unanswered, refused (a 4xx
// status, the gateway's own refusal), unreadable (any other reply the
// client cannot parse), no answer, "ok" or "failed". After each step the files, the posts, the step's answer, the
// totals and what the page is shown are checked against a model of the day
// rather than a list of cases. Every record file of the start is, after the
// step, in exactly one file, whole, and only ever moves forward: from the
// service's own files to the kept day's, to the files asked for, to sent
// (gone: its own post answered "ok", or its day answered "ok"); any other
// reply to its post, or none, leaves it. The files asked for are posted
// first, each once, in the walk's order; only no connection ends that walk,
// and the step with it (-32401, nothing of the day posted). The day is then
// posted, at most once, byte for byte the kept document when there was one
// (never the current day then), unless its files could not join those
// asked for (-34609, nothing posted); after it only a "failed" sends files
// again, each left asked for or the day's own, once, until no connection
// ends that walk. The day moves whole: left open (its connection refused:
// -32401), kept (posted and unanswered, -32404, or refused or answered with
// no answer, -32422: the kept day as it was, the current day's totals
// emptied), or answered (0: its files dropped on "ok", asked for on
// "failed"); a kept document the reader does not take moves its files to
// those asked for, posts nothing and answers -34614. The peer takes every
// frame whole: a post not sent whole (-32403) never happens here. The
// totals are as they were, or empty exactly when the current day went apart
// or was answered. The page is shown the sales of the stored files of
// earlier days the gateway took, the files still asked for, whether it
// refused a day it keeps (only while every post of it that may have reached
// the gateway was refused by a 4xx), the day kept with its count and
// amount (from its records when its document cannot be read, as a power-on
// shows it before the step), the day answered with its answer, and the
// current day's amount. After the step a sale starts.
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

#include "browser/http/cache_elem.h"
#include "browser/http/http_client.h"
#include "browser/http/http_init.h"
#include "browser/http/http_parser.h"
#include "browser/http/http_post.h"
#include "browser/http/http_request.h"
#include "browser/services/services.h"
#include "browser/trans/trans_errors.h"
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
#include "varlib/logic/valref.h"
#include "varlib/varlib.h"

namespace {

using http_test::Bytes;
using http_test::GatewayPeer;
using http_test::peer;
using zuk_fuzz::expect;

namespace fs = std::filesystem;

constexpr char kService[] = "SVC1";
constexpr char kKeptMark[] = "-SVC1.eod";
constexpr uint8_t kSeparator[] = {'\n', '-', '-', '\n'};

enum class Start : uint8_t { fresh, kept, asked, read };
constexpr std::size_t kStarts = 4;

// What a step made of its start; one input may show several.
enum Outcome : unsigned {
  answered_ok = 1u << 0,            // the day answered "ok", its files dropped
  all_sent = 1u << 1,               // "failed", and every file asked for taken
  walk_stopped = 1u << 2,           // "failed", and no connection ended the walk of its files
  refused_kept = 1u << 3,           // a file asked for, its reply read and no "ok": kept
  set_apart = 1u << 4,              // the current day posted, no answer read: kept
  apart_unread = 1u << 5,           // ... its reply read and no answer
  kept_unanswered = 1u << 6,        // the kept day posted again, no answer read: still kept
  day_unconnected = 1u << 7,        // no connection for the day: nothing changes
  unreadable = 1u << 8,             // the kept document not taken: its files asked for
  early_stopped = 1u << 9,          // no connection while earlier files went first
  other_document = 1u << 10,        // a kept document the terminal did not write, read and posted
  left_unread = 1u << 11,           // a file asked for left by a reply that is no "ok", the day posted
  left_unanswered = 1u << 12,       // a file asked for left unanswered, the day posted
  walk_past_unanswered = 1u << 13,  // "failed": a file left unanswered, the walk went on
  day_refused = 1u << 14,           // the day refused by the gateway: kept, and shown so
  may_have_taken = 1u << 15,        // kept after a reply the gateway may have sent having taken it: not told refused
  shown_from_records = 1u << 16,    // the kept day shown from its records, its document unreadable
};

// The marks each start's seeds must reach.
struct Mark {
  Start start;
  Outcome outcome;
  zuk_fuzz::Reach reach;
};
Mark marks[] = {
    {Start::fresh, answered_ok, zuk_fuzz::Reach{"fresh day: answered \"ok\""}},
    {Start::fresh, all_sent, zuk_fuzz::Reach{"fresh day: \"failed\", every file taken"}},
    {Start::fresh, walk_stopped, zuk_fuzz::Reach{"fresh day: \"failed\", no connection ended the walk"}},
    {Start::fresh, refused_kept, zuk_fuzz::Reach{"fresh day: a file asked for refused and kept"}},
    {Start::fresh, walk_past_unanswered,
     zuk_fuzz::Reach{"fresh day: \"failed\", the walk past a file unanswered"}},
    {Start::fresh, set_apart, zuk_fuzz::Reach{"fresh day: set apart"}},
    {Start::fresh, apart_unread, zuk_fuzz::Reach{"fresh day: set apart, its reply not read as an answer"}},
    {Start::fresh, day_refused, zuk_fuzz::Reach{"fresh day: set apart, refused by the gateway"}},
    {Start::fresh, may_have_taken,
     zuk_fuzz::Reach{"fresh day: set apart after a reply that cannot be parsed, not told refused"}},
    {Start::fresh, day_unconnected, zuk_fuzz::Reach{"fresh day: no connection"}},
    {Start::kept, answered_ok, zuk_fuzz::Reach{"kept day: answered \"ok\""}},
    {Start::kept, all_sent, zuk_fuzz::Reach{"kept day: \"failed\", every file taken"}},
    {Start::kept, walk_stopped, zuk_fuzz::Reach{"kept day: \"failed\", no connection ended the walk"}},
    {Start::kept, refused_kept, zuk_fuzz::Reach{"kept day: a file asked for refused and kept"}},
    {Start::kept, kept_unanswered, zuk_fuzz::Reach{"kept day: unanswered, still kept"}},
    {Start::kept, day_refused, zuk_fuzz::Reach{"kept day told refused: refused again, still told so"}},
    {Start::kept, may_have_taken,
     zuk_fuzz::Reach{"kept day told refused: sent again, no answer read, told so no more"}},
    {Start::kept, day_unconnected, zuk_fuzz::Reach{"kept day: no connection"}},
    {Start::asked, answered_ok, zuk_fuzz::Reach{"files apart: the day answered \"ok\""}},
    {Start::asked, all_sent, zuk_fuzz::Reach{"files apart: \"failed\", every file taken"}},
    {Start::asked, walk_stopped, zuk_fuzz::Reach{"files apart: \"failed\", no connection ended the walk"}},
    {Start::asked, refused_kept, zuk_fuzz::Reach{"files apart: a file asked for refused and kept"}},
    {Start::asked, left_unread,
     zuk_fuzz::Reach{"files apart: a file left by a reply that is no \"ok\", the day posted"}},
    {Start::asked, left_unanswered, zuk_fuzz::Reach{"files apart: a file left unanswered, the day posted"}},
    {Start::asked, set_apart, zuk_fuzz::Reach{"files apart: the day set apart"}},
    {Start::asked, day_unconnected, zuk_fuzz::Reach{"files apart: no connection for the day"}},
    {Start::asked, early_stopped,
     zuk_fuzz::Reach{"files apart: no connection ended the walk before the day"}},
    {Start::read, answered_ok, zuk_fuzz::Reach{"kept document read: answered \"ok\""}},
    {Start::read, all_sent, zuk_fuzz::Reach{"kept document read: \"failed\", every file taken"}},
    {Start::read, kept_unanswered, zuk_fuzz::Reach{"kept document read: unanswered, still kept"}},
    {Start::read, unreadable, zuk_fuzz::Reach{"kept document unreadable: its files asked for"}},
    {Start::read, shown_from_records, zuk_fuzz::Reach{"kept document unreadable: the day shown from its records"}},
    {Start::read, other_document, zuk_fuzz::Reach{"kept document read: another day's, posted as it was"}},
};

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

// The totals of the sales `first` to `last`: one total of type "01" in
// "978", 50 each.
Totals totals_of(uint32_t first, uint32_t last) {
  const uint32_t count = last - first + 1;
  Totals t{{'0', '1', '9', '7', '8', 0, 0, 0, 0, 0, 0, 0, 0}, first, last, count};
  zuk::le::write32(t.storage, 5, count);
  zuk::le::write32(t.storage, 9, 50 * count);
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

void empty_folder() {
  trans_glob().close_kept();
  std::error_code ec;
  fs::remove_all(trans_folder(), ec);
  fs::create_directories(trans_folder());
}

void put(const std::string& name, const Bytes& bytes) {
  std::ofstream out(trans_folder() / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  expect(out.good(), "a record file cannot be written");
}

// The set a record file's name puts it in, nullopt for any other name (a
// mark, a backup, a stranger).
std::optional<trans_files> set_of(const std::string& name) {
  const auto numbered = [](std::string_view nn) {
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    return nn.empty() || (nn.size() == 2 && hex(nn[0]) && hex(nn[1]) && nn != "00");
  };
  for (const auto& [prefix, set] : {std::pair{"", trans_files::own}, std::pair{"-", trans_files::kept},
                                    std::pair{"_", trans_files::asked}}) {
    const std::string base = std::string(prefix) + kService;
    if (name.rfind(base, 0) == 0 && numbered(std::string_view(name).substr(base.size()))) return set;
  }
  return std::nullopt;
}

// One record file of a start: where it is, its bytes there, as a file set
// apart closes it (the END byte at its used size), the document it is
// posted as and the sales it holds.
struct Unit {
  std::string name;
  trans_files set = trans_files::own;
  Bytes bytes;
  Bytes closed;
  Bytes document;
  uint32_t sales = 0;
};

// A start: its files, the day's document (kept, or the totals' own), the
// totals and how many files the gateway asked for.
struct Day {
  Start start = Start::fresh;
  std::vector<Unit> units;
  Totals totals;
  Bytes document;
  Bytes current;  // the current day's document, never posted while a day is kept
  Bytes written;  // the kept day's document as the terminal wrote it
  bool kept = false;  // a kept day; else the current day is the one posted
  bool told_refused = false;  // the page told that the gateway refused the kept day
  std::size_t asked = 0;
  int rotated = 0;  // the own files' last rotated number
};

// The service's own files as the terminal writes them: each group of sales
// but the last in a rotated file, the last in the current one.
std::map<std::string, Bytes> written(const std::vector<std::string>& groups) {
  empty_folder();
  expect(TransRecInit() == 0, "the record files are not read");
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const char id : groups[g]) expect(transrec_addtrans(kService, sale(id)) == 0, "a sale cannot be stored");
    if (g + 1 < groups.size()) expect(transrec_addfile(*transrec_find(kService)) == 0, "a file cannot be rotated");
  }
  trans_glob().close_kept();
  std::map<std::string, Bytes> files = stored();
  empty_folder();
  return files;
}

// The files `files` of the own set, as they stand in `set`.
void add_units(Day& day, const std::map<std::string, Bytes>& files, trans_files set) {
  for (const auto& [name, bytes] : files) {
    Unit u;
    u.set = set;
    u.name = (set == trans_files::kept ? "-" : set == trans_files::asked ? "_" : "") + name;
    const uint32_t used = zuk::le::read32(bytes);
    expect(used >= TRANS_FILE_EMPTY && used < bytes.size(), "a record file is not whole");
    u.closed = bytes;
    u.closed[used] = 0x01;  // the END byte that closes a file set apart
    expect(name != kService || bytes[used] == 0, "the current file is closed");
    expect(name == kService || u.closed == bytes, "a rotated file is not closed");
    u.bytes = set == trans_files::own ? bytes : u.closed;
    u.document = Bytes(u.closed.begin() + 4, u.closed.begin() + used + 1);
    const std::size_t records = used - TRANS_FILE_EMPTY;
    expect(records % sale('1').size() == 0, "a record file holds other records than sales");
    u.sales = static_cast<uint32_t>(records / sale('1').size());
    day.units.push_back(std::move(u));
  }
}

Bytes document_of(const Totals& totals) {
  write_totals(totals);
  Bytes doc;
  expect(txn_create_recon_btml(service_scope(), doc) == 0, "the day's document cannot be made");
  return doc;
}

// What the page is shown, from the service's scope.
uint32_t shown(const char* name) {
  const auto value = trans_read_uint(service_scope(), name);
  expect(value.has_value(), "a variable shown cannot be read");
  return *value;
}
std::string shown_text(const char* name) {
  const auto value = trans_read_text(service_scope(), name);
  expect(value.has_value(), "a variable shown cannot be read");
  return *value;
}

// A text no step shows.
constexpr char kUnshown[] = "unshown";

// An amount as the page is shown it: digits, empty for several currencies.
std::string amount_text(std::optional<int64_t> amount) {
  return amount ? std::to_string(*amount) : std::string{};
}

// The day a kept document says, when it can be read.
std::optional<txn_day> day_of(const Bytes& document) {
  return txn_recon_doc_read(document);
}

// The count and amount the page is shown of the kept day: its document's,
// or, when that cannot be read, its records' (every sale 50 in "978").
std::pair<uint32_t, std::string> kept_figures(const Day& day, const std::vector<std::size_t>& kept_units) {
  if (const auto doc = day_of(day.document)) {
    const std::optional<int64_t> amount = doc->several_currencies ? std::nullopt : std::optional(doc->amount);
    return {doc->txncount, amount_text(amount)};
  }
  uint32_t sales = 0;
  for (const std::size_t u : kept_units) sales += day.units[u].sales;
  return {sales, std::to_string(50 * sales)};
}

void restore(const Day& day) {
  empty_folder();
  for (const Unit& u : day.units) put(u.name, u.bytes);
  if (day.kept) put(kKeptMark, day.document);
  // Read again as at power-on, with no answer left.
  expect(TransRecInit() == 0, "the record files are not read");
  // The files waiting as the page was last shown them; the others hold
  // values no step leaves, so that a step that does not show them is seen.
  tml_scope* scope = service_scope();
  expect(trans_write_uint(scope, TRANS_SHOW_STORED, static_cast<uint32_t>(day.asked)) &&
             trans_write_uint(scope, TRANS_SHOW_STORED_SENT, 999) &&
             trans_write_uint(scope, TRANS_SHOW_KEPT_REFUSED, day.told_refused ? 1 : 7) &&
             trans_write_uint(scope, TRANS_SHOW_TAKEN_COUNT, 999) &&
             trans_write_uint(scope, TRANS_SHOW_TAKEN_ENDID, 999) &&
             VarlibWrite(scope, TRANS_SHOW_TAKEN_AMOUNT, kUnshown) >= 0 &&
             VarlibWrite(scope, TRANS_SHOW_TAKEN_ANSWER, kUnshown) >= 0,
         "the variables shown cannot be written");
  write_totals(day.totals);
  // What a power-on shows of the days.
  txn_show_waiting(scope, kService);
  txn_show_amount(scope);
}

// The document a post carries.
Bytes body_of(Bytes request) {
  uint8_t* body = nullptr;
  expect(http_parser_pure_post_get(request, &body) == 0, "a request is not a post");
  return Bytes(body, request.data() + request.size());
}

// Where a record file of the start is after the step, in the order files
// move: the service's own, the kept day's, asked for, sent.
enum class Place : uint8_t { own, kept, asked, gone };

Place place_of(trans_files set) {
  return set == trans_files::own ? Place::own : set == trans_files::kept ? Place::kept : Place::asked;
}

// What a reply says to the post it answers, as the terminal reads it.
enum class Said : uint8_t {
  no_connection,  // past the last reply: nothing posted
  unanswered,     // an empty reply: the post taken, no reply read
  refused,        // a 4xx status: the gateway's own refusal
  unreadable,     // any other reply the client cannot parse
  no_answer,      // a reply read that is no reconciliation answer
  ok,
  failed,
};

Said said_to(const Script& s, std::size_t i) {
  if (i >= s.replies.size()) return Said::no_connection;
  if (s.replies[i].empty()) return Said::unanswered;
  // Parsed into an element of its own: the client's parse of a post's
  // reply, content type included.
  Bytes reply = s.replies[i];
  const auto size = static_cast<uint32_t>(reply.size());
  cache_elem elem;
  uint8_t* content = nullptr;
  uint32_t length = 0;
  if (http_parse(request_post, &elem, reply.data(), size, &content, &length) < 0)
    return reply.size() >= 2 && reply[0] == BHTTP_REPLY && bhttp_status_is_4xx(reply[1]) ? Said::refused
                                                                                              : Said::unreadable;
  const auto answer = txn_recon_answer({content, content != nullptr ? length : 0});
  if (!answer) return Said::no_answer;
  return *answer == trans_state::answer::ok ? Said::ok : Said::failed;
}

// Whether a reply was read and did not take the file it answers.
bool read_not_taken(Said said) {
  return said == Said::refused || said == Said::unreadable || said == Said::no_answer || said == Said::failed;
}

// The order a walk sends a set's files in: rotated ones from the last down,
// then the current one.
bool sent_before(const std::string& a, const std::string& b) {
  const auto number = [](const std::string& name) {
    const std::size_t base = name.find(kService) + sizeof kService - 1;
    return name.size() == base ? 0 : std::stoi(name.substr(base), nullptr, 16);
  };
  const int x = number(a), y = number(b);
  return x != 0 && (y == 0 || x > y);
}

// A set of record files has this many names: a day goes only when its
// files could join those asked for.
constexpr std::size_t kNames = 256;

// Runs the step from `day` over `replies` and checks what it left against
// the model; what it made of the day.
unsigned reconcile(const Day& day, std::vector<Bytes> replies) {
  restore(day);
  // What the page was shown of the kept day before the step: from its
  // document, or from its records when that cannot be read.
  std::vector<std::size_t> kept_units;
  for (std::size_t u = 0; u < day.units.size(); ++u)
    if (day.units[u].set == trans_files::kept) kept_units.push_back(u);
  // A kept day whose document cannot be read is shown as the day unread,
  // from its records, and no longer as kept.
  const bool from_records = day.kept && !day_of(day.document);
  const auto unread_figures = kept_figures(day, kept_units);
  const auto expect_unread_shown = [&] {
    if (from_records)
      expect(shown(TRANS_SHOW_UNREAD_COUNT) == unread_figures.first &&
                 shown_text(TRANS_SHOW_UNREAD_AMOUNT) == unread_figures.second,
             "the day unread is not shown from its records");
  };
  {
    const bool kept = day.kept && !from_records;
    const auto [count, amount] = kept ? kept_figures(day, kept_units) : std::pair{0u, std::string("0")};
    expect(shown(TRANS_SHOW_KEPT) == (kept ? 1u : 0u) && shown(TRANS_SHOW_KEPT_COUNT) == count &&
               shown_text(TRANS_SHOW_KEPT_AMOUNT) == amount,
           "the kept day is not shown as its files say");
    expect_unread_shown();
  }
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

  // One post per connection; a refused connection is the step's last (the
  // peer refuses every later one too). Post i is answered by reply i.
  const auto connections = static_cast<std::size_t>(p.connects);
  expect(s.refused <= 1, "a connection tried again after one was refused");
  expect(p.requests.size() == connections - static_cast<std::size_t>(s.refused), "a post per connection");
  const std::size_t posts = p.requests.size();

  // Every post: the day's document or a record file's, whole.
  std::optional<std::size_t> day_at;
  std::vector<std::optional<std::size_t>> unit_of(posts);
  for (std::size_t i = 0; i < posts; ++i) {
    expect(GatewayPeer::address_of(p.requests[i]) == TRANS_RECON_URI, "a post to another address");
    const Bytes body = body_of(p.requests[i]);
    if (body == day.document) {
      expect(!day_at, "the day posted twice");
      day_at = i;
      continue;
    }
    expect(!day.kept || body != day.current, "the current day posted while a day was kept");
    for (std::size_t u = 0; u < day.units.size(); ++u)
      if (body == day.units[u].document) unit_of[i] = u;
    expect(unit_of[i].has_value(), "a post is neither the day nor a record file whole");
  }
  const auto is_day_unit = [&day](std::size_t u) {
    return day.units[u].set == (day.kept ? trans_files::kept : trans_files::own);
  };
  // A file is taken only by its own post answered "ok".
  const auto taken = [&](std::size_t u) {
    for (std::size_t i = 0; i < posts; ++i)
      if (unit_of[i] == u && said_to(s, i) == Said::ok) return true;
    return false;
  };

  // The walk before the day: every file asked for, in its order, each once,
  // whatever the replies; only no connection ends it, and the step with it.
  std::vector<std::size_t> walk;
  for (std::size_t u = 0; u < day.units.size(); ++u)
    if (day.units[u].set == trans_files::asked) walk.push_back(u);
  std::sort(walk.begin(), walk.end(), [&day](std::size_t a, std::size_t b) {
    return sent_before(day.units[a].name, day.units[b].name);
  });
  for (std::size_t i = 0; i < walk.size() && i < posts; ++i)
    expect(unit_of[i] == walk[i], "the files asked for are not each sent once, in order, before the day");
  const bool walk_ended = posts < walk.size();
  expect(!walk_ended || s.refused == 1, "the walk before the day ended with a connection to be had");
  // What that walk left asked for, to be sent again after a "failed".
  std::vector<std::size_t> waiting;
  for (std::size_t i = 0; i < walk.size(); ++i)
    if (walk_ended || said_to(s, i) != Said::ok) waiting.push_back(walk[i]);

  // The day: a kept document is read back first, and a day is posted only
  // when its files could join those asked for.
  std::size_t day_files = 0;
  for (std::size_t u = 0; u < day.units.size(); ++u) day_files += is_day_unit(u) ? 1 : 0;
  const bool read = !day.kept || txn_recon_doc_read(day.document).has_value();
  const bool fits = day_files + waiting.size() <= kNames;
  const bool given_up = !walk_ended && !read && fits;
  const bool goes = !walk_ended && read && fits;  // the day's post is tried
  const std::size_t at = walk.size();             // where it goes
  const Said said = goes ? said_to(s, at) : Said::no_connection;
  expect(day_at.has_value() == (goes && said != Said::no_connection),
         "the day posted without cause, or held back");
  expect(!day_at || *day_at == at, "the day posted before every file asked for was");
  const bool answered = day_at && (said == Said::ok || said == Said::failed);
  const bool apart = day_at && !answered;  // posted, no answer read: kept

  // After the day, only a "failed" sends files: those asked for that were
  // left and the day's own, each once; only no connection ends that walk.
  std::vector<std::size_t> after;
  for (std::size_t i = at + 1; i < posts; ++i) after.push_back(*unit_of[i]);
  expect(said == Said::failed || after.empty(), "a file sent after a day not answered \"failed\"");
  for (std::size_t u = 0; u < day.units.size(); ++u)
    if (is_day_unit(u)) waiting.push_back(u);
  for (const std::size_t u : after) {
    expect(std::find(waiting.begin(), waiting.end(), u) != waiting.end(),
           "a file sent after the day not asked for");
    expect(std::count(after.begin(), after.end(), u) == 1, "a file sent twice in one walk");
  }
  const bool second_ended = said == Said::failed && after.size() < waiting.size();
  if (said == Said::failed)
    expect(second_ended == (s.refused == 1), "the walk after \"failed\" ended without cause");

  // Where each record file is: in exactly one file, whole, or gone.
  std::optional<Bytes> mark;
  std::vector<std::optional<Place>> place(day.units.size());
  for (const auto& [name, bytes] : stored()) {
    if (name == kKeptMark) {
      mark = bytes;
      continue;
    }
    const auto set = set_of(name);
    expect(set.has_value(), "a mark or a stray file left");
    std::optional<std::size_t> found;
    for (std::size_t u = 0; u < day.units.size() && !found; ++u) {
      const Unit& unit = day.units[u];
      if (*set == trans_files::own ? unit.set == trans_files::own && unit.name == name && unit.bytes == bytes
                                   : unit.closed == bytes)
        found = u;
    }
    expect(found.has_value(), "a record file not whole, or of no day of the start");
    expect(!place[*found], "a record file doubled");
    place[*found] = place_of(*set);
  }
  for (std::size_t u = 0; u < day.units.size(); ++u) {
    if (!place[u]) place[u] = Place::gone;
    expect(*place[u] >= place_of(day.units[u].set), "a record file moved back");
    expect(*place[u] != Place::gone || taken(u) || (is_day_unit(u) && answered && said == Said::ok),
           "a record file gone that the gateway did not take");
    // The current day waits behind a kept one.
    expect(!day.kept || day.units[u].set != trans_files::own || *place[u] == Place::own,
           "the current day moved while a day was kept");
  }

  // The day moves whole.
  bool open = true, kept = true, went = true;
  for (std::size_t u = 0; u < day.units.size(); ++u) {
    if (!is_day_unit(u)) continue;
    open = open && *place[u] == Place::own;
    kept = kept && *place[u] == Place::kept;
    went = went && *place[u] >= Place::asked;
  }
  expect(open + kept + went == 1, "a day split");
  expect(mark.has_value() == kept, "the kept document does not go with its files");
  expect(!mark || *mark == day.document, "the kept document is not the day's as it was");

  // Each file where its replies put it.
  for (std::size_t u = 0; u < day.units.size(); ++u) {
    Place expected = place_of(day.units[u].set);
    if (day.units[u].set == trans_files::asked || (is_day_unit(u) && said == Said::failed))
      expected = taken(u) ? Place::gone : Place::asked;
    else if (is_day_unit(u) && given_up)
      expected = Place::asked;
    else if (is_day_unit(u) && said == Said::ok)
      expected = Place::gone;
    else if (is_day_unit(u) && apart)
      expected = Place::kept;
    expect(*place[u] == expected, "a record file is not where the replies put it");
  }

  // The step's answer.
  int expected_rc = 0;
  if (walk_ended || (goes && said == Said::no_connection))
    expected_rc = HTTP_ERR_CONNECT;
  else if (!fits)
    expected_rc = TRANS_ERR_STORE_NAME;
  else if (given_up)
    expected_rc = TRANS_ERR_KEPT_UNREAD;
  else if (said == Said::unanswered)
    expected_rc = HTTP_ERR_RECEIVE;
  else if (said == Said::refused || said == Said::unreadable || said == Said::no_answer)
    expected_rc = HTTP_ERR_UPDATE_CACHE;
  expect(rc == expected_rc, "the step's answer is not what became of the day");

  // The totals go with the current day, and the record list with its files.
  const Totals totals = read_totals();
  expect(totals == (!day.kept && day_at ? Totals{} : day.totals),
         "the totals are neither as they were nor emptied with their day");
  const bool own_stay = day.kept || !day_at;
  const trans_rec* rec = transrec_find(kService);
  expect(own_stay ? rec != nullptr && rec->id_cur_file == day.rotated : rec == nullptr,
         "the record list does not follow the own files");

  // What the page is shown: the sales of the stored files of earlier days
  // taken by their posts (not the day's own, which a "failed" sends after
  // it), the files still asked for, and whether the gateway refused a day
  // it keeps.
  uint32_t sales_taken = 0;
  std::size_t still_asked = 0;
  for (std::size_t u = 0; u < day.units.size(); ++u) {
    if (*place[u] == Place::asked) ++still_asked;
    if (day.units[u].set != trans_files::asked) continue;
    // Taken by the walk before the day.
    for (std::size_t i = 0; i < posts && (!day_at || i < *day_at); ++i)
      if (unit_of[i] == u && said_to(s, i) == Said::ok) sales_taken += day.units[u].sales;
  }
  expect(shown(TRANS_SHOW_STORED_SENT) == sales_taken, "the stored sales shown sent are not those taken");
  expect(shown(TRANS_SHOW_STORED) == still_asked, "the stored files shown are not those asked for");
  // A kept day that did not reach the gateway again stays as the gateway
  // last left it (the value the start wrote). A day is told refused only
  // while every post of it that may have reached the gateway was refused by
  // a status of its own: the current day's only post, or a kept day told
  // refused before.
  const bool told_refused = apart && said == Said::refused && (!day.kept || day.told_refused);
  if (day.kept && goes && said == Said::no_connection)
    expect(shown(TRANS_SHOW_KEPT_REFUSED) == (day.told_refused ? 1u : 7u),
           "a kept day not sent again is shown as the gateway never said");
  else if (answered || given_up || apart)
    expect(shown(TRANS_SHOW_KEPT_REFUSED) == (told_refused ? 1u : 0u),
           "a day shown refused that the gateway did not refuse, or the other way");
  // The day kept, as its files say; the day answered, with its answer; the
  // current day's amount, from its totals.
  {
    std::vector<std::size_t> still_kept;
    for (std::size_t u = 0; u < day.units.size(); ++u)
      if (*place[u] == Place::kept) still_kept.push_back(u);
    const bool kept_shown = mark && !from_records;
    const auto [count, amount] = kept_shown ? kept_figures(day, still_kept) : std::pair{0u, std::string("0")};
    expect(shown(TRANS_SHOW_KEPT) == (kept_shown ? 1u : 0u) && shown(TRANS_SHOW_KEPT_COUNT) == count &&
               shown_text(TRANS_SHOW_KEPT_AMOUNT) == amount,
           "the kept day is not shown as its files say");
    expect_unread_shown();
    const auto answered_day = day_of(day.document);
    if (answered) {
      expect(answered_day.has_value(), "a day answered whose document cannot be read");
      expect(shown(TRANS_SHOW_TAKEN_COUNT) == answered_day->txncount &&
                 shown(TRANS_SHOW_TAKEN_ENDID) == answered_day->endid &&
                 shown_text(TRANS_SHOW_TAKEN_AMOUNT) ==
                     amount_text(answered_day->several_currencies ? std::nullopt
                                                                  : std::optional(answered_day->amount)) &&
                 shown_text(TRANS_SHOW_TAKEN_ANSWER) == (said == Said::ok ? "ok" : "failed"),
             "the day answered is not shown with its answer");
    } else {
      expect(shown(TRANS_SHOW_TAKEN_COUNT) == 999 && shown(TRANS_SHOW_TAKEN_ENDID) == 999 &&
                 shown_text(TRANS_SHOW_TAKEN_AMOUNT) == kUnshown && shown_text(TRANS_SHOW_TAKEN_ANSWER) == kUnshown,
             "a day shown answered that was not");
    }
    expect(shown_text(TRANS_SHOW_AMOUNT) == std::to_string(50 * totals.count),
           "the current day's amount is not its totals'");
  }
  // Whatever became of the day, a sale starts, on the terminal alone.
  {
    txn_types sale_step;
    VarlibValrefSet(&sale_step.type, VALREF_STRING, "01", 0);
    const std::size_t connections_before = static_cast<std::size_t>(peer().connects);
    expect(txn_new(service_scope(), sale_step) == 0, "a sale does not start after the end of day");
    expect(static_cast<std::size_t>(peer().connects) == connections_before, "a sale's start connects");
  }

  unsigned out = 0;
  if (walk_ended) out |= early_stopped;
  if (goes && said == Said::no_connection) out |= day_unconnected;
  if (given_up) out |= unreadable;
  if (answered && said == Said::ok) out |= answered_ok;
  if (said == Said::failed && second_ended) out |= walk_stopped;
  if (said == Said::failed && still_asked == 0) out |= all_sent;
  for (std::size_t j = 0; j + 1 < after.size(); ++j)
    if (said_to(s, at + 1 + j) == Said::unanswered) out |= walk_past_unanswered;
  if (apart) out |= day.kept ? kept_unanswered : set_apart;
  if (apart && !day.kept && said == Said::no_answer) out |= apart_unread;
  if (told_refused) out |= day_refused;
  if (apart && !told_refused && (said == Said::unreadable || day.told_refused)) out |= may_have_taken;
  if (from_records) out |= shown_from_records;
  if (day_at)
    for (std::size_t i = 0; i < walk.size(); ++i) {
      if (read_not_taken(said_to(s, i))) out |= left_unread;
      if (said_to(s, i) == Said::unanswered) out |= left_unanswered;
    }
  for (std::size_t i = 0; i < posts; ++i)
    if (unit_of[i] && *place[*unit_of[i]] == Place::asked && read_not_taken(said_to(s, i)))
      out |= refused_kept;
  if (day.kept && day_at && day.document != day.written) out |= other_document;
  return out;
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

struct Starts {
  Day days[kStarts];
};

// The store, the client with the peer behind its connection, and the
// starts; proven with an answer each.
const Starts& ready() {
  static const Starts starts = [] {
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
    for (const char* name : {TRANS_SHOW_STORED, TRANS_SHOW_STORED_SENT, TRANS_SHOW_KEPT_REFUSED, TRANS_SHOW_KEPT,
                             TRANS_SHOW_KEPT_COUNT, TRANS_SHOW_TAKEN_COUNT, TRANS_SHOW_TAKEN_ENDID,
                             TRANS_SHOW_UNREAD_COUNT, "transaction.id"})
      declare(scope, name, TML_VAR_INT, &zero);
    for (const char* name : {TRANS_SHOW_AMOUNT, TRANS_SHOW_KEPT_AMOUNT, TRANS_SHOW_TAKEN_AMOUNT,
                             TRANS_SHOW_TAKEN_ANSWER, TRANS_SHOW_UNREAD_AMOUNT, "transaction.type"})
      declare(scope, name, TML_VAR_STRING, "");
    // The sale started after each step: 50 in "978".
    const int32_t fifty = 50;
    declare(scope, "transaction.amount", TML_VAR_INT, &fifty);
    declare(scope, "transaction.currency", TML_VAR_STRING, "978");
    // The connection's settings are the double's, not the store's.
    media_test::set_socket_defaults();
    media_test::vars()["cvbr.submit_mode"] = "online";
    common_set_var_text_reader(media_test::read_fake_var);
    expect(http_init(0) == 0, "the client does not start");
    net_connection_set_network(&scripted_ops());
    zuk_fuzz::quiet_trace();

    Starts st;
    const auto first_day = written({"12", "3"});
    const Bytes first_document = document_of(totals_of(1, 3));

    Day& fresh = st.days[static_cast<int>(Start::fresh)];
    fresh.start = Start::fresh;
    add_units(fresh, first_day, trans_files::own);
    fresh.totals = totals_of(1, 3);
    fresh.document = first_document;
    fresh.rotated = 1;

    Day& kept = st.days[static_cast<int>(Start::kept)];
    kept.start = Start::kept;
    add_units(kept, first_day, trans_files::kept);
    add_units(kept, written({"4"}), trans_files::own);
    kept.totals = totals_of(4, 4);
    kept.current = document_of(kept.totals);
    kept.document = first_document;
    kept.written = first_document;
    kept.kept = true;

    Day& asked = st.days[static_cast<int>(Start::asked)];
    asked.start = Start::asked;
    add_units(asked, first_day, trans_files::asked);
    add_units(asked, written({"45", "6"}), trans_files::own);
    asked.totals = totals_of(4, 6);
    asked.document = document_of(asked.totals);
    asked.asked = 2;
    asked.rotated = 1;

    Day& read = st.days[static_cast<int>(Start::read)];
    read = kept;
    read.start = Start::read;

    const Bytes ok = answer("ok");
    const Bytes no_content{0x04, 0x20, 0x00};
    expect(reconcile(fresh, {ok}) == answered_ok, "\"ok\" is not acted on");
    expect(reconcile(fresh, {answer("failed"), ok, ok}) == all_sent, "\"failed\" is not acted on");
    expect(reconcile(kept, {ok}) == answered_ok, "a kept day's \"ok\" is not acted on");
    expect(reconcile(asked, {ok, ok, ok}) == answered_ok, "the files asked for do not go first");
    const unsigned left = left_unread | left_unanswered | refused_kept;
    expect(reconcile(asked, {no_content, {}, ok}) == (answered_ok | left),
           "a file the gateway did not take holds the day back");
    expect(reconcile(read, {answer("ok")}) == answered_ok, "a kept document written by the terminal is not read");
    Day unreadable_day = read;
    unreadable_day.document = {0x03, 0x01, 0x04, 0x00, 0x00};
    expect(reconcile(unreadable_day, {}) == (unreadable | shown_from_records), "an unreadable kept document is read");
    return st;
  }();
  return starts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Starts& starts = ready();
  const auto start = size == 0 ? Start::fresh : static_cast<Start>(data[0] % kStarts);
  std::vector<Bytes> replies = split(size == 0 ? data : data + 1, size == 0 ? 0 : size - 1);
  Day day = starts.days[static_cast<int>(start)];
  day.told_refused = day.kept && size != 0 && (data[0] & 4) != 0;
  if (start == Start::read) {
    day.document = replies.empty() ? Bytes{} : std::move(replies.front());
    if (!replies.empty()) replies.erase(replies.begin());
  }
  const unsigned outcomes = reconcile(day, std::move(replies));
  for (Mark& m : marks)
    if (m.start == start && (outcomes & m.outcome) != 0) m.reach.hit();
  return 0;
}
