// The configuration manager over a fresh store and service manager: the
// manager's entries as the manager installs them, the post buffers of the
// client, and recorders standing for the pipeline (each post queued and the
// replies processed) and for the card parsers; the trace's lines kept.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "browser/cfgm/cfgm.h"
#include "browser/cfgm/cfgm_card_parser.h"
#include "browser/cfgm/cfgm_files.h"
#include "browser/cfgm/cfgm_object.h"
#include "browser/cfgm/cfgm_pipeline.h"
#include "browser/cfgm/cfgm_response.h"
#include "browser/http/http_post.h"
#include "browser/tmlparse/post_sender.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "tests/browser/services/manager/sm_fixture.h"
#include "tests/support/power_cycle.h"
#include "utils/files/file_io.h"
#include "utils/files/rfile.h"
#include "utils/tracelog/tracelog_state.h"

// The recorders are static because the functions installed in SetUp capture nothing and can reach
// only static members. SetUp therefore clears each of them, or one test's calls would show in the
// next.
class CfgmTest : public ServiceManagerTest {
 protected:
  using Bytes = std::vector<uint8_t>;

  // One call of the post request, with the strings and the body copied so that they outlast the
  // caller's buffers.
  struct Post {
    std::string uri;
    std::string service;
    std::string content_type;
    Bytes body;
    // The request's user data, cast back to the configuration object it was posted for.
    const autoconfig_object* object;
  };

  static inline std::vector<Post> posts;
  static inline int post_answer = 0;
  static inline int replies_processed = 0;
  static inline std::vector<std::string> parser_calls;
  // The card parsers' answer, likewise 0 unless a test sets an error.
  static inline int parser_answer = 0;
  static inline std::vector<std::string> traced;

  void SetUp() override {
    zuk_test::power_cycle();
    ServiceManagerTest::SetUp();
    posts.clear();
    post_answer = 0;
    replies_processed = 0;
    parser_calls.clear();
    parser_answer = 0;
    traced.clear();
    tracelog().file = [](const char* line, bool) {
      traced.emplace_back(line);
      return 0;
    };
    post_buffer_alloc.install(http_post_alloc);
    post_buffer_free.install(http_post_free);
    // A null service is kept as an empty string, because a std::string cannot be built from null.
    // The reply and error functions are dropped: nothing answers a post by itself, and tests hand
    // in replies through reply().
    cfgm_post_request.install([](const char* uri, const char* service, const char* type, uint8_t* body,
                                 uint32_t size, cfgm_reply_fn, cfgm_error_fn, void* data) {
      posts.push_back({uri, service != nullptr ? service : "", type, Bytes(body, body + size),
                       static_cast<const autoconfig_object*>(data)});
      return post_answer;
    });
    // Counts the calls only; no reply is processed.
    cfgm_process_replies.install([] {
      ++replies_processed;
      return 0;
    });
    // Kept as "name:param", for instance "icc_emv:init"; the third argument is not recorded.
    cfgm_do_single_parser.install([](const char* name, const char* param, int) {
      parser_calls.push_back(std::string(name) + ":" + param);
      return parser_answer;
    });
    ASSERT_EQ(0, FileOpFileMkDir("c:/cfgm"));
  }

  // Undoes SetUp in reverse: the base first, then the power cycle.
  void TearDown() override {
    ServiceManagerTest::TearDown();
    zuk_test::power_cycle();
  }

  // A subscribed and enabled service, made the active one.
  static std::string activate(const char* name) {
    service_info* s = add_service(name);
    // An empty id tells the caller that no service was added.
    if (s == nullptr) return {};
    // From here on a null service id in cfgm_file_name means this service.
    service_set_current_id(s->id.c_str());
    return s->id;
  }

  static Bytes bytes(std::string_view hex_and_text) {
    // "03 01 'Shop' 00": hexadecimal bytes, and texts between quotes.
    Bytes out;
    // "03 '1' 00" gives 03 31 00. Each hexadecimal byte needs two digits and each quote its
    // partner, as neither is checked; blanks between the items are skipped.
    for (std::size_t i = 0; i < hex_and_text.size();) {
      const char c = hex_and_text[i];
      if (c == ' ') {
        ++i;
      } else if (c == '\'') {
        const std::size_t end = hex_and_text.find('\'', i + 1);
        out.insert(out.end(), hex_and_text.begin() + static_cast<long>(i) + 1,
                   hex_and_text.begin() + static_cast<long>(end));
        i = end + 1;
      } else {
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex_and_text.substr(i, 2)), nullptr, 16)));
        i += 2;
      }
    }
    return out;
  }

  // Applies a reply to `object` as the pipeline would.
  static int reply(const autoconfig_object& object, Bytes doc) {
    // The object travels as a pointer that is not const, as it does in a post's user data, hence
    // the cast.
    return cfgm_parse_response_and_configure(doc.data(), static_cast<uint32_t>(doc.size()),
                                             const_cast<autoconfig_object*>(&object));
  }

  // True when one of the kept lines contains the text, wherever in the line it stands.
  static bool traced_with(std::string_view text) {
    for (const std::string& line : traced) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // A file of the simulated terminal, by its platform path.
  std::filesystem::path host(const std::string& path) const { return root_ / path.substr(3); }

  Bytes file(const std::string& path) const {
    // A missing file gives no bytes, just like an empty one; exists() tells them apart.
    std::ifstream in(host(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool exists(const std::string& path) const { return std::filesystem::exists(host(path)); }
  // Writes with the host's streams and not the platform's file calls, replacing what was there and
  // creating missing directories.
  void put(const std::string& path, const Bytes& data) const {
    std::filesystem::create_directories(host(path).parent_path());
    std::ofstream out(host(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }

  // The final file as a reader finds it: restored from its backup if needed.
  static Bytes read_table(const char* path) {
    const uint32_t fid = rfile_open_read(path);
    // A marker instead of no bytes, so that a table that cannot be opened differs from an empty
    // one.
    if (fid == 0) return bytes("'<none>'");
    void* data = nullptr;
    uint32_t size = 0;
    const int rc = file_read_fd(fid, &data, &size);
    FileOpFileClose(fid);
    // A failed read and a file without data both come out empty.
    Bytes out = rc == 0 && data != nullptr ? Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size)
                                           : Bytes{};
    // file_read_fd hands over a heap buffer that the caller frees; null is fine here.
    std::free(data);
    return out;
  }

  static uint32_t cfg_id(const char* id, cfgm_cfg which) {
    cfgm_service s;
    // 0 is what a service without a recorded id reads as, so a record that cannot be read gets a
    // value of its own.
    return cfgm_service_get(id, &s) == 0 ? s.cfg_id(which) : 0xDEADBEEF;
  }
};
