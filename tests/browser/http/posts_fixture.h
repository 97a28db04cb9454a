// Posts over the in-process gateway: the system variables the posts read
// declared in the store, the other requestors silenced, and helpers that
// build posts in post buffers and read the "posts" file back.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "browser/http/http_offline.h"
#include "browser/http/http_post.h"
#include "browser/http/offline_store.h"
#include "tests/browser/http/gateway_peer.h"
#include "utils/common/common_globals.h"

namespace http_test {

class PostsTest : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    ASSERT_EQ(0, declare_string(system_scope, "cvbr.submit_mode", "offline"));
    ASSERT_EQ(0, declare_int(system_scope, "cvbr.econn", 7));
    ASSERT_EQ(0, declare_int(system_scope, "cvbr.offline.storage", 64));
    ASSERT_EQ(0, declare_string(system_scope, "cvbr.current_uri", "/vas/form.tml"));
    http_set_requestor(HTTP_UPDATE_CONFIG, [](cache_elem*, const char*, int) { return 0; });
    http_set_requestor(HTTP_UPDATE_CACHE, [](cache_elem*, const char*, int) { return 0; });
    peer().replies["/vas/post"] = {0x04, 0x24, 0x00};
  }

  static void set_text(const char* name, const char* value) {
    if (VarlibExists(system_scope, name, 0) == 0)
      ASSERT_EQ(0, declare_string(system_scope, name, value));
    else
      ASSERT_GE(VarlibWrite(system_scope, name, value), 0);
  }

  // Posts `body` through a post buffer; the caller's address buffer is kept
  // in `uri_out` when given.
  static int post(const std::string& body, uint32_t id = 1, const char* service = "SRV1", int mode = 1,
                  const char* uri = "/vas/post", int answer = 1, const char* desc = "a post",
                  std::string* uri_out = nullptr) {
    uint8_t* buf = http_post_alloc(static_cast<int>(body.size()));
    if (buf == nullptr) return -1;
    std::memcpy(buf, body.data(), body.size());
    char address[URL_MAX_LENGTH + 1];
    std::strcpy(address, uri);
    const int rc = http_post(id, service, address, buf, static_cast<int>(body.size()), mode, "text/tml", answer, desc);
    if (uri_out != nullptr) *uri_out = address;
    http_post_free(buf);
    return rc;
  }

  // The request http_post would send for `body` (its POST header and data).
  static Bytes request_of(const std::string& body, const char* service = "SRV1", const char* uri = "/vas/post",
                          int answer = 1) {
    Bytes buf(HTTP_POST_HEADER_MAX + body.size());
    std::memcpy(buf.data() + HTTP_POST_HEADER_MAX, body.data(), body.size());
    auto start = http_parser_construct_post(uri, service, "text/tml", buf.data() + HTTP_POST_HEADER_MAX,
                                            static_cast<uint32_t>(body.size()), answer, 0);
    EXPECT_TRUE(start.ok());
    if (!start.ok()) return {};
    return Bytes(start.value(), buf.data() + buf.size());
  }

  static std::string posts_path() { return path_of("posts"); }
  static std::string backup_path() { return path_of("postsbak"); }
  static Bytes posts_file() { return bytes_of(posts_path()); }
  static bool exists(const std::string& path) { return std::filesystem::exists(path); }

  // Ids of the listed posts, in order.
  static std::vector<uint32_t> listed() {
    std::vector<uint32_t> out;
    for (const offline_post_info& p : offline_store_glob().posts)
      if (!p.is_deleted) out.push_back(p.post_id);
    return out;
  }
  // The store's memory forgotten and listed again from "posts".
  static int relist() {
    offline_store_glob().reset();
    return http_offline_init();
  }
  // Requests the gateway received that were posts, in order.
  static std::vector<Bytes> posted() {
    std::vector<Bytes> out;
    for (const Bytes& r : peer().requests)
      if (!r.empty() && r[0] == BHTTP_POST) out.push_back(r);
    return out;
  }
};

}  // namespace http_test
