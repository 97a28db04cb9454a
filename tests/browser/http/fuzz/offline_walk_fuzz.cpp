// Fuzz entry point of the stored offline posts' walks over the gateway's
// replies.
//
// The input is a head, then the replies:
// - byte 0: bits 0-2 the posts stored (one to eight), bits 3-4 the replays
//   made one after the other (one to four);
// - a byte per post: bits 0-1 its service (0 and 1: "SRV1"; 2: "SRV2",
//   another service the terminal knows; 3: "SRV9", one it no longer knows),
//   bit 2 a big post (13 000 bytes: four of them outgrow the bytes that may
//   await their replies, and the walk reads replies to make room for the
//   fifth);
// - a byte per replay: bits 0-1 what replays the posts (0: a page fetched,
//   the posts sent before it; 1: the gateway's connection for the stored
//   posts alone; 2: the menu's sending, one post at a time; 3: a post sent
//   online, the stored posts before it), bit 2 the system service current
//   (the walk of the posts whose service is unknown) rather than "SRV1";
// - the replies, separated by the four bytes 0A 2D 2D 0A ("\n--\n"), each
//   served whole, in a frame of its own, to the next request the gateway
//   takes, whatever the connection. An empty reply: the gateway takes the
//   request and drops the connection, answering nothing more in it. The
//   one byte 00 where a connection is opened: that connection is refused.
//   Past the last reply connections are refused and requests unanswered.
//
// What must hold, as each reply starts to be read and after each replay:
// the store ("posts", or its working copy where a reader would take it) is
// whole records, each byte for byte one stored at the start, in their
// order, and every post whose answer was not read is among them: a post
// leaves only once its reply was read and taken as an answer. As a reply
// starts to be read, once no stored post sent in that connection awaits
// its reply, no answered post is left. After a replay the connection is
// closed; the store holds exactly the posts not answered, the list in
// memory, the count and a new start's list are the file's; the gateway took
// only stored posts not answered before, each once, each of the walk (of
// the current service, of a service unknown for the system's, every post
// for the menu's sending); and a replay that did not fail sent them all.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "browser/http/cache.h"
#include "browser/http/http_client.h"
#include "browser/http/http_init.h"
#include "browser/http/http_offline.h"
#include "browser/http/http_parser.h"
#include "browser/http/http_post.h"
#include "browser/http/offline_record.h"
#include "browser/http/offline_store.h"
#include "browser/services/service_updates_query.h"
#include "browser/services/services.h"
#include "cmake/fuzz_reach.h"
#include "tests/browser/http/gateway_peer_ops.h"
#include "tests/network/media/fake_vars.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/common/common_globals.h"
#include "utils/common/var_text_reader.h"
#include "varlib/varlib.h"

namespace {

using http_test::Bytes;
using http_test::GatewayPeer;
using http_test::peer;
using zuk_fuzz::expect;

namespace fs = std::filesystem;

constexpr std::size_t kMaxPosts = 8;
constexpr std::size_t kBigBody = 13000;
constexpr uint8_t kSeparator[] = {'\n', '-', '-', '\n'};
constexpr char kPage[] = "/vas/a.css";
constexpr char kOnline[] = "/vas/online";
// The services a post may belong to, by the two bits of its byte.
const char* const kServices[] = {"SRV1", "SRV1", "SRV2", "SRV9"};

zuk_fuzz::Reach reached_answered{"a post answered and taken out of the store"};
zuk_fuzz::Reach reached_early{"answered posts out of the store before a later reply is read"};
zuk_fuzz::Reach reached_room{"replies read to make room before a stored post is sent"};
zuk_fuzz::Reach reached_stopped{"a walk stopped part-way, posts of it left unsent"};
zuk_fuzz::Reach reached_damaged{"a post's reply read and not taken as an answer"};
zuk_fuzz::Reach reached_not_found{"a post's reply read as not found, the post kept"};
zuk_fuzz::Reach reached_dropped{"a connection dropped with a stored post's reply awaited"};
zuk_fuzz::Reach reached_refused{"a connection refused with stored posts to send"};

enum class Replay { page, gateway, menu, online };

struct Post {
  uint8_t service = 0;  // in kServices
  bool big = false;
};

struct Plan {
  std::vector<Post> posts;
  std::vector<Replay> replays;
  std::vector<bool> system;  // per replay: the system service current
  std::vector<Bytes> replies;
};

// A request the gateway took in the connection being served.
struct Taken {
  int post = -1;                   // the stored post it is, or -1
  Bytes reply;                     // served to it, when `end` is set
  std::optional<std::size_t> end;  // where the reply's frame ends
  bool read = false;               // the reply was read whole
};

// The replies left and what is known of the posts and the connections.
struct Script {
  std::vector<Bytes> replies;
  std::size_t next = 0;
  std::vector<Bytes> records;   // of the stored posts, in store order
  std::set<int> answered;       // posts whose answer was read
  std::vector<Taken> taken;     // by the current connection
  std::set<int> answered_here;  // answered in the current connection
  // Of the replay being made.
  bool menu = false;
  bool room_made = false;
  bool dropped = false;
  bool refused = false;
  // The marks the input reached, hit once its runs passed every check.
  std::set<zuk_fuzz::Reach*> reached;
};

Script& script() {
  static Script s;
  return s;
}

Plan read_plan(const uint8_t* data, std::size_t size) {
  Plan plan;
  std::size_t at = 0;
  const auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  const uint8_t head = next();
  plan.posts.resize(1 + (head & 7u));
  const std::size_t replays = 1 + ((head >> 3) & 3u);
  for (Post& p : plan.posts) {
    const uint8_t b = next();
    p.service = static_cast<uint8_t>(b & 3u);
    p.big = (b & 4u) != 0;
  }
  for (std::size_t n = 0; n < replays; ++n) {
    const uint8_t b = next();
    plan.replays.push_back(static_cast<Replay>(b & 3u));
    plan.system.push_back((b & 4u) != 0);
  }
  if (at >= size) return plan;
  const uint8_t* end = data + size;
  const uint8_t* from = data + at;
  for (;;) {
    const uint8_t* sep = std::search(from, end, std::begin(kSeparator), std::end(kSeparator));
    plan.replies.emplace_back(from, sep);
    if (sep == end) return plan;
    from = sep + sizeof kSeparator;
  }
}

// The simulated disk "c:" is the working folder.
fs::path host(const char* name) {
  const std::string path = offline_path(name);
  expect(path.rfind("c:/", 0) == 0, "the store is not on the disk");
  return fs::path(path.substr(3));
}

Bytes read_file(const fs::path& path) {
  Bytes bytes(static_cast<std::size_t>(fs::file_size(path)));
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  expect(in.good() || bytes.empty(), "the store cannot be read");
  return bytes;
}

// The store as a reader finds it: "posts", or its working copy when it is
// missing; nothing when neither is there.
Bytes stored_image() {
  for (const char* name : {OFFLINE_POSTS_FILE, OFFLINE_POSTS_BACKUP}) {
    const fs::path path = host(name);
    if (fs::exists(path)) return read_file(path);
  }
  return {};
}

// The posts in the store, each record whole, byte for byte one stored at
// the start and after the one before it.
std::vector<int> stored_posts(std::size_t* size = nullptr) {
  const Bytes image = stored_image();
  if (size != nullptr) *size = image.size();
  std::vector<offline_record_span> spans;
  expect(offline_posts_scan(image, spans) == 0, "the store is not whole records");
  const auto& records = script().records;
  std::vector<int> out;
  for (const offline_record_span& r : spans) {
    const int post = static_cast<int>(r.header.post_id) - 1;
    expect(post >= 0 && static_cast<std::size_t>(post) < records.size(), "a record that was never stored");
    expect(out.empty() || post > out.back(), "the records are out of their order");
    const Bytes& record = records[static_cast<std::size_t>(post)];
    expect(record.size() == r.header.size &&
               std::memcmp(record.data(), image.data() + r.offset, record.size()) == 0,
           "a record is not as it was stored");
    out.push_back(post);
  }
  return out;
}

std::vector<int> not_answered() {
  std::vector<int> out;
  for (int post = 0; post < static_cast<int>(script().records.size()); ++post)
    if (script().answered.count(post) == 0) out.push_back(post);
  return out;
}

// The stored post whose request `request` is, or -1.
int post_of(const Bytes& request) {
  const auto& records = script().records;
  for (std::size_t n = 0; n < records.size(); ++n) {
    const Bytes& r = records[n];
    if (r.size() - OFFLINE_POST_HEADER_SIZE == request.size() &&
        std::memcmp(request.data(), r.data() + OFFLINE_POST_HEADER_SIZE, request.size()) == 0)
      return static_cast<int>(n);
  }
  return -1;
}

// The parser's verdict on the reply to a post, on a copy: 0 or more takes
// it as the post's answer.
int verdict(Bytes reply) {
  uint8_t* content = nullptr;
  uint32_t length = 0;
  return http_parse(request_post, nullptr, reply.data(), static_cast<uint32_t>(reply.size()), &content,
                    &length);
}

// Counts the replies of the current connection read whole since the last
// call: the client has acted on each.
void settle() {
  Script& s = script();
  for (Taken& t : s.taken) {
    if (t.read || !t.end || peer().read_at < *t.end) continue;
    t.read = true;
    if (t.post < 0) continue;
    if (const int v = verdict(t.reply); v >= 0) {
      s.answered.insert(t.post);
      s.answered_here.insert(t.post);
    } else if (v == HTTP_ERR_NOT_CACHED) {
      s.reached.insert(&reached_not_found);
    } else {
      s.reached.insert(&reached_damaged);
    }
  }
}

// Every post not answered is stored.
void check_kept(const std::vector<int>& stored) {
  for (int post : not_answered())
    expect(std::find(stored.begin(), stored.end(), post) != stored.end(),
           "a post left the store before its answer was read");
}

// As a reply starts to be read.
void on_reply() {
  settle();
  Script& s = script();
  const std::vector<int> stored = stored_posts();
  check_kept(stored);
  const auto awaited = [](const Taken& t) { return t.post >= 0 && !t.read; };
  if (std::any_of(s.taken.begin(), s.taken.end(), awaited)) return;
  for (int post : stored)
    expect(s.answered.count(post) == 0, "an answered post is stored while no reply to a post is awaited");
  if (!s.answered_here.empty()) s.reached.insert(&reached_early);
}

// The gateway's answer to a request: the next reply, none when the
// connection drops.
std::optional<Bytes> respond(const std::string&, const Bytes& request) {
  Script& s = script();
  GatewayPeer& p = peer();
  Taken t;
  t.post = post_of(request);
  // A stored post sent once replies were read: they made room for it.
  if (t.post >= 0 && !s.menu && p.read_at != 0) s.room_made = true;
  if (s.next >= s.replies.size() || s.replies[s.next].empty()) {
    if (s.next < s.replies.size()) ++s.next;
    p.answering = false;
    s.taken.push_back(std::move(t));
    return std::nullopt;
  }
  t.reply = s.replies[s.next++];
  t.end = p.incoming.size() + ISTP_HEADER_SIZE + t.reply.size();
  s.taken.push_back(t);
  return t.reply;
}

// The end of the current connection, with the replies it read.
void end_connection() {
  settle();
  Script& s = script();
  for (const Taken& t : s.taken)
    if (t.post >= 0 && !t.end) s.dropped = true;
  s.taken.clear();
  s.answered_here.clear();
}

// The peer's operations: a connection is refused past the last reply and
// at a reply of the one byte 00.
const NetworkOps& scripted_ops() {
  static const NetworkOps ops = [] {
    NetworkOps o = http_test::kPeerOps;
    o.connect = [](std::uint32_t, const char*, std::uint16_t, nt_predial_mode, nt_progress_fn) {
      end_connection();
      GatewayPeer& p = peer();
      p.reconnect();
      ++p.connects;
      Script& s = script();
      const bool refused = s.next >= s.replies.size() || s.replies[s.next] == Bytes{0x00};
      if (!refused) return 0;
      if (s.next < s.replies.size()) ++s.next;
      s.refused = true;
      return -1;
    };
    return o;
  }();
  return ops;
}

// Whether the replay sends `post`: the menu's sending every one, the walk
// of a service that service's, the system's walk those of services the
// terminal no longer knows.
bool of_walk(const Post& post, Replay replay, bool system) {
  if (replay == Replay::menu) return true;
  if (!system) return std::strcmp(kServices[post.service], "SRV1") == 0;
  const char* name = ServiceNameOf(kServices[post.service]);
  return !ServiceNameKnown(name != nullptr ? name : "");
}

void clear_cache() {
  for (int slot = 0; slot < static_cast<int>(CACHE_SLOTS); ++slot)
    if (cache_elem* e = cache_slot(slot)) cache_remove(e, HTTP_ERR_NOT_CACHED);
}

int post_online() {
  const std::string body = "online";
  uint8_t* buf = http_post_alloc(static_cast<int>(body.size()));
  expect(buf != nullptr, "no post buffer");
  std::memcpy(buf, body.data(), body.size());
  char address[URL_MAX_LENGTH + 1];
  std::strcpy(address, kOnline);
  const int rc =
      http_post(100, ServiceGetCurrent(), address, buf, static_cast<int>(body.size()), 0, "text/tml", 1, "");
  http_post_free(buf);
  return rc;
}

// One replay of the plan, and what must hold after it.
void replay(const Plan& plan, std::size_t n) {
  Script& s = script();
  const Replay how = plan.replays[n];
  const bool system = plan.system[n];
  service_set_current_id(system ? CACHE_SYSTEM_SERVICE : "SRV1");
  clear_cache();
  const std::vector<int> before = not_answered();
  std::vector<int> walk;
  for (int post : before)
    if (of_walk(plan.posts[static_cast<std::size_t>(post)], how, system)) walk.push_back(post);
  s.menu = how == Replay::menu;
  s.room_made = s.dropped = s.refused = false;
  const std::size_t answered_before = s.answered.size();
  const std::size_t first_request = peer().requests.size();

  int rc = 0;
  switch (how) {
    case Replay::page: rc = http_retrieve(kPage); break;
    case Replay::gateway: rc = http_connect_cvgw(HTTP_UPDATE_OFFLINE, nullptr); break;
    case Replay::menu: rc = send_offline_posts(nullptr); break;
    case Replay::online: rc = post_online(); break;
  }
  expect(!http_is_open(), "the connection is left open");
  end_connection();

  std::size_t size = 0;
  const std::vector<int> stored = stored_posts(&size);
  expect(stored == not_answered(), "the store is not the posts left unanswered");
  std::vector<int> listed;
  for (const offline_post_info& info : offline_store_glob().posts) {
    expect(!info.is_deleted, "an answered post is left listed");
    listed.push_back(static_cast<int>(info.post_id) - 1);
  }
  expect(listed == stored, "the list in memory is not the store's");
  expect(offline_storage_size == static_cast<int32_t>(size), "the count is not the store's");
  offline_store_glob().reset();
  expect(http_offline_init() == 0, "a start cannot list the store");
  listed.clear();
  for (const offline_post_info& info : offline_store_glob().posts)
    listed.push_back(static_cast<int>(info.post_id) - 1);
  expect(listed == stored, "a start lists another store");

  std::set<int> sent;
  const auto& requests = peer().requests;
  for (std::size_t r = first_request; r < requests.size(); ++r) {
    const int post = post_of(requests[r]);
    if (post < 0) {
      if (!requests[r].empty() && requests[r][0] == BHTTP_POST)
        expect(GatewayPeer::address_of(requests[r]) == kOnline, "a post that was never stored");
      continue;
    }
    expect(std::find(walk.begin(), walk.end(), post) != walk.end(), "a post sent that is not of the walk");
    expect(sent.insert(post).second, "a post sent twice in one replay");
  }
  expect(rc < 0 || sent.size() == walk.size(), "a replay that did not fail left posts of its walk unsent");

  if (s.answered.size() != answered_before) s.reached.insert(&reached_answered);
  if (!sent.empty() && sent.size() < walk.size()) s.reached.insert(&reached_stopped);
  if (s.room_made) s.reached.insert(&reached_room);
  if (s.dropped) s.reached.insert(&reached_dropped);
  if (s.refused && !walk.empty()) s.reached.insert(&reached_refused);
}

// The records every store is made of, by post, service and size: each
// stored as the terminal stores a post made offline.
struct Records {
  std::vector<Bytes> by_kind;  // [post][service][big]
  const Bytes& of(std::size_t post, const Post& p) const {
    return by_kind[(post * 4 + p.service) * 2 + p.big];
  }
};

void declare(const char* name, tml_variable_type type, const void* value) {
  expect(VarlibAddToScope(system_scope, name, type, value, type, 24, 256, nullptr) == 0,
         "a variable cannot be declared");
}

// Runs the plan from a store holding its posts; what the runs found.
const Script& run(const Records& records, const Plan& plan) {
  expect(!http_is_open(), "a connection is open before the replays");
  Script& s = script();
  s = Script{};
  s.replies = plan.replies;
  Bytes image;
  for (std::size_t n = 0; n < plan.posts.size(); ++n) {
    const Bytes& r = records.of(n, plan.posts[n]);
    s.records.push_back(r);
    image.insert(image.end(), r.begin(), r.end());
  }
  for (const char* name : {OFFLINE_POSTS_FILE, OFFLINE_POSTS_BACKUP, OFFLINE_POSTS_SCRATCH})
    fs::remove(host(name));
  fs::remove(host(OFFLINE_POSTS_FILE).string() + "tmp");  // the reliable file's own scratch copy
  {
    std::ofstream out(host(OFFLINE_POSTS_FILE), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    expect(out.good(), "the store cannot be written");
  }
  offline_store_glob().reset();
  expect(http_offline_init() == 0 && offline_store_glob().posts.size() == plan.posts.size(),
         "the store is not listed");
  peer() = GatewayPeer{};
  peer().respond = respond;
  peer().on_reply = on_reply;
  for (std::size_t n = 0; n < plan.replays.size(); ++n) replay(plan, n);
  return s;
}

// The store, the client with the peer behind its connection and the
// records; proven with two posts answered before a page, and one the menu
// sends that the gateway does not find.
const Records& ready() {
  static const Records records = [] {
    expect(zuk_fuzz::start_store("offline_walk") != nullptr, "the store does not start");
    const int32_t zero = 0;
    const int32_t room_kb = 256;
    declare("cvbr.submit_mode", TML_VAR_STRING, "offline");
    declare("cvbr.econn", TML_VAR_INT, &zero);
    declare("cvbr.offline.storage", TML_VAR_INT, &room_kb);
    declare("cvbr.current_uri", TML_VAR_STRING, "/vas/form.tml");
    // The connection's settings are the double's, not the store's.
    media_test::set_socket_defaults();
    common_set_var_text_reader(media_test::read_fake_var);
    service_name_entry.install([](const char* id) -> const char* {
      if (std::strcmp(id, "SRV1") == 0) return "Shop";
      if (std::strcmp(id, "SRV2") == 0) return "Other";
      return nullptr;
    });
    service_name_known_entry.install(
        [](const char* name) { return std::strcmp(name, "Shop") == 0 || std::strcmp(name, "Other") == 0; });
    expect(http_init(0) == 0, "the client does not start");
    // Only the stored posts and the pages go to the gateway.
    http_set_requestor(HTTP_UPDATE_CONFIG, [](cache_elem*, const char*, int) { return 0; });
    http_set_requestor(HTTP_UPDATE_CACHE, [](cache_elem*, const char*, int) { return 0; });
    net_connection_set_network(&scripted_ops());
    service_set_current_id("SRV1");
    zuk_fuzz::quiet_trace();

    Records r;
    for (std::size_t post = 0; post < kMaxPosts; ++post)
      for (uint8_t service = 0; service < 4; ++service)
        for (const bool big : {false, true}) {
          expect(offline_post_purge() == 0, "the store cannot be emptied");
          std::string body = "post " + std::to_string(post + 1) + " of " + kServices[service];
          if (big) body.resize(kBigBody, 'b');
          uint8_t* buf = http_post_alloc(static_cast<int>(body.size()));
          expect(buf != nullptr, "no post buffer");
          std::memcpy(buf, body.data(), body.size());
          char address[URL_MAX_LENGTH + 1] = "/vas/post";
          const int rc = http_post(static_cast<uint32_t>(post + 1), kServices[service], address, buf,
                                   static_cast<int>(body.size()), 1, "text/tml", 1, "a post");
          http_post_free(buf);
          expect(rc == HTTP_POST_STORED, "a post is not stored");
          r.by_kind.push_back(read_file(host(OFFLINE_POSTS_FILE)));
        }
    expect(offline_post_purge() == 0, "the store cannot be emptied");

    const Bytes ok{0x04, 0x24, 0x00};
    const Bytes page{0x04, 0x20, 0x09, 't', 'e', 'x', 't', '/', 'c', 's', 's', 0x00, 'a'};
    Plan answered;
    answered.posts.resize(2);
    answered.replays = {Replay::page};
    answered.system = {false};
    answered.replies = {ok, ok, page};
    expect(run(r, answered).answered == std::set<int>{0, 1}, "answered posts are not taken out");
    Plan not_found = answered;
    not_found.posts.resize(1);
    not_found.replays = {Replay::menu};
    not_found.replies = {{0x04, 0x44}};
    expect(run(r, not_found).answered.empty(), "a post not found is taken out");
    return r;
  }();
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Records& records = ready();
  for (zuk_fuzz::Reach* mark : run(records, read_plan(data, size)).reached) mark->hit();
  return 0;
}
