// Fuzz entry point of the reconcile step over the gateway's whole replies,
// from four starts.
//
// The first byte of the input chooses the start (its value modulo 4; the
// empty input starts from the fresh day):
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
// After each step the files and totals are checked against a model of the
// day rather than a list of cases. Every record file of the start is, after
// the step, in exactly one file, whole, and only ever moves forward: from
// the service's own files to the kept day's, to the files asked for, to
// sent (gone: its document posted and answered with a status a post
// succeeds with, or its day answered so). A line failure (a refused
// connection, a post unanswered) ends the step.
// Every post is a record file's document whole or the day's document byte
// for byte, the kept one when there was one (never the current day then),
// at most once and only once the files asked for were each posted. The day
// moves whole: left open (nothing of it posted, -32401), kept (posted
// unanswered, or a kept day refused: its document as it was, the totals
// emptied when it was the current day), or answered (0, every file dropped
// or asked for); a kept document the reader does not take sends its files
// as asked for and nothing else (-34612). The totals are as they were, or
// empty exactly when the current day went apart or was answered.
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
  answered_ok = 1u << 0,        // the day answered "ok", its files dropped
  all_sent = 1u << 1,           // "failed", and every file asked for sent
  walk_stopped = 1u << 2,       // "failed", and the line failed while its files went
  refused_kept = 1u << 3,       // a file asked for posted, answered, not taken: kept
  set_apart = 1u << 4,          // the current day posted unanswered: kept
  apart_unread = 1u << 5,       // ... its reply served and not read as an answer
  kept_unanswered = 1u << 6,    // the kept day posted again unanswered: still kept
  refused = 1u << 7,            // the day's connection refused: nothing changes
  unreadable = 1u << 8,         // the kept document not taken: its files asked for
  early_stopped = 1u << 9,      // the line failed while earlier files went first
  other_document = 1u << 10,    // a kept document the terminal did not write, read and posted
};

// The marks each start's seeds must reach.
struct Mark {
  Start start;
  Outcome outcome;
  zuk_fuzz::Reach reach;
};
Mark marks[] = {
    {Start::fresh, answered_ok, zuk_fuzz::Reach{"fresh day: answered \"ok\""}},
    {Start::fresh, all_sent, zuk_fuzz::Reach{"fresh day: \"failed\", every file sent"}},
    {Start::fresh, walk_stopped, zuk_fuzz::Reach{"fresh day: \"failed\", the walk stopped"}},
    {Start::fresh, refused_kept, zuk_fuzz::Reach{"fresh day: a file asked for refused and kept"}},
    {Start::fresh, set_apart, zuk_fuzz::Reach{"fresh day: set apart"}},
    {Start::fresh, apart_unread, zuk_fuzz::Reach{"fresh day: set apart, its reply not read as an answer"}},
    {Start::fresh, refused, zuk_fuzz::Reach{"fresh day: refused before it left"}},
    {Start::kept, answered_ok, zuk_fuzz::Reach{"kept day: answered \"ok\""}},
    {Start::kept, all_sent, zuk_fuzz::Reach{"kept day: \"failed\", every file sent"}},
    {Start::kept, walk_stopped, zuk_fuzz::Reach{"kept day: \"failed\", the walk stopped"}},
    {Start::kept, refused_kept, zuk_fuzz::Reach{"kept day: a file asked for refused and kept"}},
    {Start::kept, kept_unanswered, zuk_fuzz::Reach{"kept day: unanswered, still kept"}},
    {Start::kept, refused, zuk_fuzz::Reach{"kept day: refused before it left"}},
    {Start::asked, answered_ok, zuk_fuzz::Reach{"files apart: the day answered \"ok\""}},
    {Start::asked, all_sent, zuk_fuzz::Reach{"files apart: \"failed\", every file sent"}},
    {Start::asked, walk_stopped, zuk_fuzz::Reach{"files apart: \"failed\", the walk stopped"}},
    {Start::asked, refused_kept, zuk_fuzz::Reach{"files apart: a file asked for refused and kept"}},
    {Start::asked, set_apart, zuk_fuzz::Reach{"files apart: the day set apart"}},
    {Start::asked, refused, zuk_fuzz::Reach{"files apart: the day refused before it left"}},
    {Start::asked, early_stopped, zuk_fuzz::Reach{"files apart: the walk before the day stopped"}},
    {Start::read, answered_ok, zuk_fuzz::Reach{"kept document read: answered \"ok\""}},
    {Start::read, all_sent, zuk_fuzz::Reach{"kept document read: \"failed\", every file sent"}},
    {Start::read, kept_unanswered, zuk_fuzz::Reach{"kept document read: unanswered, still kept"}},
    {Start::read, unreadable, zuk_fuzz::Reach{"kept document unreadable: its files asked for"}},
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
// apart closes it (the END byte at its used size) and the document it is
// posted as.
struct Unit {
  std::string name;
  trans_files set = trans_files::own;
  Bytes bytes;
  Bytes closed;
  Bytes document;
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
    day.units.push_back(std::move(u));
  }
}

Bytes document_of(const Totals& totals) {
  write_totals(totals);
  Bytes doc;
  expect(txn_create_recon_btml(service_scope(), doc) == 0, "the day's document cannot be made");
  return doc;
}

void restore(const Day& day) {
  empty_folder();
  for (const Unit& u : day.units) put(u.name, u.bytes);
  if (day.kept) put(kKeptMark, day.document);
  // Read again as at power-on, with no answer left.
  expect(TransRecInit() == 0, "the record files are not read");
  write_totals(day.totals);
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

// Runs the step from `day` over `replies` and checks what it left against
// the model; what it made of the day.
unsigned reconcile(const Day& day, std::vector<Bytes> replies) {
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

  // The connections: a line failure (refused, or the post unanswered) is
  // the step's last; one post per connection that was not refused.
  const auto connections = static_cast<std::size_t>(p.connects);
  const auto answered = [&s](std::size_t i) { return i < s.replies.size() && !s.replies[i].empty(); };
  // Whether the reply could answer a post with 0: a reply whose status is
  // one a post succeeds with (200, 202, 204, 303); any other is refused
  // whatever follows.
  const auto takeable = [&](std::size_t i) {
    if (!answered(i)) return false;
    const Bytes& r = s.replies[i];
    return r.size() >= 2 && r[0] == BHTTP_REPLY && (r[1] == 0x20 || r[1] == 0x22 || r[1] == 0x24 || r[1] == 0x33);
  };
  for (std::size_t i = 0; i + 1 < connections; ++i) expect(answered(i), "the step went on past a line failure");
  expect(s.refused <= 1, "two refused connections");
  expect(p.requests.size() == connections - static_cast<std::size_t>(s.refused), "a post per connection");
  const bool line_failed = connections != 0 && !answered(connections - 1);

  // Every post: the day's document or a record file's, whole.
  std::optional<std::size_t> day_at;
  std::vector<std::optional<std::size_t>> unit_of(p.requests.size());
  for (std::size_t i = 0; i < p.requests.size(); ++i) {
    expect(GatewayPeer::address_of(p.requests[i]) == TRANS_RECON_URI, "a post to another address");
    const Bytes body = body_of(p.requests[i]);
    expect(!day.kept || body != day.current, "the current day posted while a day was kept");
    if (body == day.document) {
      expect(!day_at, "the day posted twice");
      day_at = i;
      continue;
    }
    for (std::size_t u = 0; u < day.units.size(); ++u)
      if (body == day.units[u].document) unit_of[i] = u;
    expect(unit_of[i].has_value(), "a post is neither the day nor a record file whole");
  }
  const auto is_day_unit = [&day](std::size_t u) {
    return day.units[u].set == (day.kept ? trans_files::kept : trans_files::own);
  };
  // The files asked for go first, each once, and only they; after the day
  // only files asked for, its own among them.
  for (std::size_t i = 0; i < p.requests.size(); ++i) {
    if (!unit_of[i]) continue;
    const Unit& u = day.units[*unit_of[i]];
    if (!day_at || i < *day_at) {
      expect(u.set == trans_files::asked, "a file sent before the day that was not asked for");
      for (std::size_t j = 0; j < i; ++j) expect(unit_of[j] != unit_of[i], "a file sent twice in one walk");
    } else {
      expect(u.set == trans_files::asked || is_day_unit(*unit_of[i]), "a file of another day sent after the day");
    }
  }
  expect(!day_at || *day_at == day.asked, "the day posted before every file asked for was");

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
  const auto posted_answered = [&](std::size_t u) {
    for (std::size_t i = 0; i < p.requests.size(); ++i)
      if (unit_of[i] == u && answered(i)) return true;
    return false;
  };
  const auto posted_taken = [&](std::size_t u) {
    for (std::size_t i = 0; i < p.requests.size(); ++i)
      if (unit_of[i] == u && takeable(i)) return true;
    return false;
  };
  const bool day_answered = day_at && takeable(*day_at);
  for (std::size_t u = 0; u < day.units.size(); ++u) {
    if (!place[u]) place[u] = Place::gone;
    expect(*place[u] >= place_of(day.units[u].set), "a record file moved back");
    expect(*place[u] != Place::gone || posted_taken(u) || (is_day_unit(u) && day_answered),
           "a record file lost");
    // The current day waits behind a kept one.
    expect(!day.kept || day.units[u].set != trans_files::own || *place[u] == Place::own,
           "the current day moved while a day was kept");
  }

  // The day moves whole.
  bool open = true, kept = true, taken = true;
  bool dropped = false;  // a file of the day gone without a post of its own
  for (std::size_t u = 0; u < day.units.size(); ++u) {
    if (!is_day_unit(u)) continue;
    open = open && *place[u] == Place::own;
    kept = kept && *place[u] == Place::kept;
    taken = taken && *place[u] >= Place::asked;
    dropped = dropped || (*place[u] == Place::gone && !posted_taken(u));
  }
  expect(open + kept + taken == 1, "a day split");
  expect(mark.has_value() == kept, "the kept document does not go with its files");
  expect(!mark || *mark == day.document, "the kept document is not the day's as it was");
  const Totals totals = read_totals();
  expect(totals == (day.kept || open ? day.totals : Totals{}),
         "the totals are neither as they were nor emptied with their day");
  const bool own_stay = day.kept || open;
  const trans_rec* rec = transrec_find(kService);
  expect(own_stay ? rec != nullptr && rec->id_cur_file == day.rotated : rec == nullptr,
         "the record list does not follow the own files");

  const bool posts_after = day_at && *day_at + 1 < p.requests.size();
  const bool read = !day.kept || txn_recon_doc_read(day.document).has_value();
  unsigned out = 0;
  if (open) {
    // Nothing of it posted: the line failed first.
    expect(!day.kept && !day_at && rc == HTTP_ERR_CONNECT, "a day left open without cause");
    out |= connections > day.asked ? refused : early_stopped;
  } else if (kept) {
    expect(rc < 0 && !posts_after, "a day kept as if answered");
    expect(!day_at || answered(*day_at) || rc == HTTP_ERR_RECEIVE, "a post unanswered says otherwise");
    if (day.kept) {
      expect(read || (!day_at && connections <= day.asked), "a kept document the reader refuses kept");
      expect(day_at || rc == HTTP_ERR_CONNECT, "a kept day not sent without cause");
      out |= !day_at ? (connections > day.asked ? refused : early_stopped) : kept_unanswered;
    } else {
      // Set apart once it may have reached the gateway.
      expect(day_at && rc != HTTP_ERR_CONNECT && rc != HTTP_ERR_SEND, "a day set apart that never left");
      out |= set_apart;
      if (answered(*day_at)) out |= apart_unread;
    }
  } else if (!day_at) {
    // The kept document not taken: its files go as asked for, unsent.
    expect(day.kept && !read && rc == TRANS_ERR_READ && connections == day.asked,
           "a day taken that was not answered");
    for (std::size_t u = 0; u < day.units.size(); ++u)
      expect(!is_day_unit(u) || *place[u] == Place::asked, "a file of an unreadable day lost");
    out |= unreadable;
  } else {
    expect(rc == 0 && day_answered && read, "a day taken that was not answered");
    if (dropped) {
      // "ok": every file of the day dropped, nothing sent after it.
      for (std::size_t u = 0; u < day.units.size(); ++u)
        expect(!is_day_unit(u) || *place[u] == Place::gone, "\"ok\" left a file of its day");
      expect(!posts_after, "a file sent after \"ok\"");
      out |= answered_ok;
    } else if (line_failed && connections > *day_at + 1) {
      out |= walk_stopped;
    } else if (std::none_of(place.begin(), place.end(), [](const auto& at) { return *at == Place::asked; })) {
      out |= all_sent;
    }
  }
  for (std::size_t u = 0; u < day.units.size(); ++u)
    if (*place[u] == Place::asked && posted_answered(u)) out |= refused_kept;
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

    const Bytes taken{0x04, 0x20, 0x00};
    expect(reconcile(fresh, {answer("ok")}) == answered_ok, "\"ok\" is not acted on");
    expect(reconcile(fresh, {answer("failed"), taken, taken}) == all_sent, "\"failed\" is not acted on");
    expect(reconcile(kept, {answer("ok")}) == answered_ok, "a kept day's \"ok\" is not acted on");
    expect(reconcile(asked, {taken, taken, answer("ok")}) == answered_ok, "the files asked for do not go first");
    expect(reconcile(read, {answer("ok")}) == answered_ok, "a kept document written by the terminal is not read");
    Day unreadable_day = read;
    unreadable_day.document = {0x03, 0x01, 0x04, 0x00, 0x00};
    expect(reconcile(unreadable_day, {}) == unreadable, "an unreadable kept document is read");
    return st;
  }();
  return starts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Starts& starts = ready();
  const auto start = size == 0 ? Start::fresh : static_cast<Start>(data[0] % kStarts);
  std::vector<Bytes> replies = split(size == 0 ? data : data + 1, size == 0 ? 0 : size - 1);
  unsigned outcomes = 0;
  if (start == Start::read) {
    Day day = starts.days[static_cast<int>(Start::read)];
    day.document = replies.empty() ? Bytes{} : std::move(replies.front());
    if (!replies.empty()) replies.erase(replies.begin());
    outcomes = reconcile(day, std::move(replies));
  } else {
    outcomes = reconcile(starts.days[static_cast<int>(start)], std::move(replies));
  }
  for (Mark& m : marks)
    if (m.start == start && (outcomes & m.outcome) != 0) m.reach.hit();
  return 0;
}
