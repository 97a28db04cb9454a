// A page cache on a fresh simulated disk, with the system variables the
// cache reads kept in a table here.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "browser/http/cache.h"
#include "browser/http/cache_screens.h"
#include "browser/http/cache_state.h"
#include "browser/http/http_init.h"
#include "browser/http/http_purge.h"
#include "browser/http/http_request.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "tests/varlib/varlib_fixture.h"
#include "utils/common/entry.h"
#include "utils/common/var_text_reader.h"

// Gives each cache test an initialised page cache on a simulated disk, with helpers to fill,
// reload and inspect it. SetUp installs a variable reader that answers from `vars` and a sender
// that only notes URIs in `sent`, then runs http_init; TearDown takes this down again. Both
// containers are static because the captureless hooks must reach them, so they outlive a test and
// are cleared in SetUp. Tests put elements in with `stored`, drop the RAM state with `reload`, and
// look at the files through the path helpers.
class CacheTest : public VarlibTest {
 protected:
  static inline std::map<std::string, std::string> vars;
  static inline std::vector<std::string> sent;

  void SetUp() override {
    VarlibTest::SetUp();
    vars.clear();
    sent.clear();
    common_set_var_text_reader([](var_scope_ref, const char* name, std::span<char> out) {
      const auto it = vars.find(name);
      // A missing variable and an empty buffer both give false; the second check also keeps
      // out.size() - 1 from wrapping. Longer values are cut to leave room for the zero: a 4-byte
      // buffer gets 3 characters.
      if (it == vars.end() || out.empty()) return false;
      const std::size_t n = std::min(out.size() - 1, it->second.size());
      std::memcpy(out.data(), it->second.data(), n);
      out[n] = 0;
      return true;
    });
    http_set_cache_sender([](cache_elem* e) {
      sent.push_back(e->uri);
      return 0;
    });
    ASSERT_EQ(0, http_init(0));
  }

  void TearDown() override {
    cache_fini();
    cache_glob().reset();
    http_set_cache_sender(nullptr);
    zuk::uninstall_entries();
    VarlibTest::TearDown();
  }

  // The cache's RAM forgotten and loaded again from its files.
  static int reload() {
    // Look elements up again after this call; pointers taken before it belong to the dropped
    // state.
    cache_fini();
    cache_glob().reset();
    return cache_load();
  }

  static std::string path_of(const char* name) {
    char path[FILEOP_MAX_NAME + 1];
    EXPECT_EQ(0, FileOpFileName(ST_HTTP_CACHE, name, path, sizeof path));
    return host(path);
  }
  static std::string data_path(int id, const char* suffix = "") {
    char path[FILEOP_MAX_NAME + 1];
    EXPECT_TRUE(cache_file_name(id, suffix, path, sizeof path));
    return host(path);
  }
  // The simulated disk "c:" is the working directory.
  static std::string host(std::string_view path) {
    // "c:/http/x" becomes "http/x"; a path without the prefix comes back unchanged.
    return std::string(path.substr(0, 3) == "c:/" ? path.substr(3) : path);
  }
  static std::vector<uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // A stored element of `service` holding `content` whole (a style sheet).
  static cache_elem* stored(const char* uri, const char* service, const std::string& content = "body") {
    auto r = cache_find_create(uri, service);
    EXPECT_TRUE(r.ok());
    if (!r.ok()) return nullptr;
    cache_elem* e = r.value();
    // cache_store picks its handling by content type, so the type is set first; cache_update then
    // brings the index up to date.
    e->content_type = CONTENT_TYPE_CSS;
    std::vector<uint8_t> bytes(content.begin(), content.end());
    EXPECT_EQ(0, cache_store(e, bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(0, cache_update(e));
    return e;
  }

  // Services of the elements in slot order, "-" for a free slot.
  static std::vector<std::string> element_set() {
    std::vector<std::string> out;
    for (int n = 0; n < static_cast<int>(CACHE_SLOTS); ++n) {
      const cache_elem* e = cache_slot(n);
      // Entries read like "1:/a.css" and free slots are skipped, so equal lists mean the same URIs
      // in the same slots.
      if (e != nullptr) out.push_back(std::to_string(n) + ":" + e->uri);
    }
    return out;
  }
};
