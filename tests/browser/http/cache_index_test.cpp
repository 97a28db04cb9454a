// The index file: its layout, loading, recovery and refusal.
#include "browser/cvbr/cache_guard.h"
#include "browser/http/cache_index.h"
#include "tests/browser/http/cache_fixture.h"
#include "utils/common/byte_order.h"
#include "utils/tracelog/tracelog_state.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using IndexTest = CacheTest;

// Checks the index file both byte by byte and through the loader: a fresh image, a descriptor
// written and read back, then several kinds of damage. Most tests store elements through the
// fixture, edit or delete cache.bin and its copy on the disk, and load again with the RAM state
// dropped. A damaged index is restored from a sound copy; without one the cache starts empty and
// http_init still succeeds. The last test leaves the disk aside and gives hand-built images
// straight to cache_index_parse.
TEST_F(IndexTest, FreshIndexHasVersionAndFreeSlotsAndKeepsPosts) {
  write_bytes(path_of("posts"), {1, 2});
  write_bytes(path_of("postsbak"), {3});
  write_bytes(path_of("c00000007"), {4});
  ASSERT_EQ(0, cache_init());
  const auto index = bytes_of(path_of(CACHE_INDEX_FILE));
  // 43298 = 290 + 192 * 224: the header, then the descriptors, with nothing left over.
  ASSERT_EQ(index.size(), 43298u);
  EXPECT_EQ(index[0], 0x02);
  EXPECT_EQ(index[1], 0x03);
  // Byte 20 of a descriptor is the low byte of its cache id; 255 there marks the slot free.
  for (std::size_t n = 0; n < CACHE_SLOTS; ++n) EXPECT_EQ(index[290 + 224 * n + 20], 255) << n;
  EXPECT_TRUE(std::filesystem::exists(path_of("posts")));
  EXPECT_TRUE(std::filesystem::exists(path_of("postsbak")));
  EXPECT_FALSE(std::filesystem::exists(path_of("c00000007")));
}

TEST_F(IndexTest, DescriptorIsWrittenFieldByFieldAndLoadsBack) {
  cache_elem* e = stored("SRV1:///pages/a.css", "SRV1", "abcdef");
  ASSERT_NE(e, nullptr);
  e->expires = 0x01020304;
  e->last_modified = 0x0A0B0C0D;
  e->is_permanent = true;
  std::strcpy(e->etag, "tag-1");
  ASSERT_EQ(0, cache_update(e));
  const auto index = bytes_of(path_of(CACHE_INDEX_FILE));
  const std::span<const uint8_t> d = std::span(index).subspan(290 + 224 * e->cache_id, 224);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.data())), "SRV1");
  EXPECT_EQ(zuk::le::read32(d, 8), 0x01020304u);
  EXPECT_EQ(zuk::le::read32(d, 12), 0x0A0B0C0Du);
  EXPECT_EQ(zuk::le::read32(d, 16), 6u);
  EXPECT_EQ(zuk::le::read16(d, 20), e->cache_id);
  EXPECT_EQ(static_cast<int32_t>(zuk::le::read32(d, 24)), CONTENT_TYPE_CSS);
  EXPECT_EQ(d[28], 0x03);  // permanent, cacheable; the pass's flags are not kept
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.data() + 29)), "tag-1");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.data() + 62)), "/pages/a.css");

  ASSERT_EQ(0, reload());
  const cache_elem* back = cache_find_by_uri("/pages/a.css", "SRV1");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->expires, 0x01020304u);
  EXPECT_EQ(back->el_size, 6u);
  EXPECT_TRUE(back->is_permanent);
  EXPECT_TRUE(back->is_cacheable);
  EXPECT_FALSE(back->is_loaded);
  EXPECT_STREQ(back->etag, "tag-1");
  // Lookup goes by service as well as path: the same path under another service is no match.
  EXPECT_EQ(cache_find_by_uri("/pages/a.css", "SRV2"), nullptr);
}

TEST_F(IndexTest, DamagedIndexIsRecoveredFromItsCopyAndTheEngineTold) {
  stored("/a.css", "SRV1");
  stored("/b.css", "SRV1");  // the index now has a working copy with /a.css
  CvbrCacheAttacked("SRV1");
  auto index = bytes_of(path_of(CACHE_INDEX_FILE));
  // 100 bytes do not even hold the 290-byte header, so the load has to fall back on the copy.
  index.resize(100);
  write_bytes(path_of(CACHE_INDEX_FILE), index);
  ASSERT_EQ(0, reload());
  EXPECT_NE(cache_find_by_uri("/a.css", "SRV1"), nullptr);
  // The recovering load must leave the guard's attacked state off, although CvbrCacheAttacked was
  // called before it.
  EXPECT_FALSE(cvbr_cache_guard_state().attacked);
}

TEST_F(IndexTest, UnknownVersionIsRefusedAndTheCacheStartsAnew) {
  stored("/a.css", "SRV1");
  for (const uint8_t version : {1, 4}) {
    auto index = bytes_of(path_of(CACHE_INDEX_FILE));
    index[0] = version;
    index[1] = 0;
    write_bytes(path_of(CACHE_INDEX_FILE), index);
    // The copy gets the same bad version; a sound one would let the load recover instead of
    // refusing.
    write_bytes(path_of("cache.binbak"), index);
    cache_glob().reset();
    // The file loader reports the version error itself, cache_load turns it into its own code, and
    // http_init then succeeds with an empty cache and a newly written index.
    EXPECT_EQ(cache_file_load(), -32433);
    EXPECT_EQ(cache_load(), -32406);
    ASSERT_EQ(0, http_init(0));
    EXPECT_TRUE(element_set().empty());
    EXPECT_EQ(bytes_of(path_of(CACHE_INDEX_FILE))[1], 0x03);
  }
}

// The trace sink captures nothing, so it reaches the lines through this function's static vector.
std::vector<std::string>& lines_of_index_test() {
  static std::vector<std::string> lines;
  return lines;
}

// The trace lines written from now on.
std::vector<std::string>& index_test_trace() {
  std::vector<std::string>& lines = lines_of_index_test();
  lines.clear();
  tracelog().file = [](const char* line, bool) {
    lines_of_index_test().push_back(line);
    return 0;
  };
  return lines;
}

// A blank or cleaned terminal has no index at all: an empty cache starts
// without a word. A damaged index without a sound copy is still told.
TEST_F(IndexTest, MissingIndexStartsAnEmptyCacheQuietlyAndADamagedOneIsTold) {
  stored("/a.css", "SRV1");
  for (const char* name : {CACHE_INDEX_FILE, "cache.binbak"}) std::filesystem::remove(path_of(name));
  cache_glob().reset();
  std::vector<std::string>& lines = index_test_trace();
  // A missing file has its own code, which lets the start tell a blank disk from a damaged one.
  EXPECT_EQ(cache_file_load(), FILEOP_ERR_FILE_NOT_FOUND);
  ASSERT_EQ(0, http_init(0));
  for (const std::string& line : lines) EXPECT_EQ(line.find("Fatal HTTP cache error"), std::string::npos) << line;
  EXPECT_TRUE(element_set().empty());
  EXPECT_EQ(bytes_of(path_of(CACHE_INDEX_FILE)).size(), 43298u);

  write_bytes(path_of(CACHE_INDEX_FILE), {1, 2, 3});
  // The start above may have left a copy; without removing it the three-byte index could be
  // recovered.
  std::filesystem::remove(path_of("cache.binbak"));
  cache_glob().reset();
  lines.clear();
  ASSERT_EQ(0, http_init(0));
  const bool told = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("cache.bin: Fatal HTTP cache error. All data is lost") != std::string::npos;
  });
  EXPECT_TRUE(told);
  tracelog().file = nullptr;
}

TEST_F(IndexTest, DescriptorOutOfPlaceIsDamage) {
  cache_index_bytes image{};
  cache_header_encode(std::span(image).first<CACHE_HEADER_SIZE>());
  for (std::size_t n = 0; n < CACHE_SLOTS; ++n) {
    const auto d = cache_desc_free();
    std::copy(d.begin(), d.end(), image.begin() + static_cast<std::ptrdiff_t>(cache_desc_offset(n)));
  }
  cache_elem e;
  e.cache_id = 5;
  e.uri = "/x";
  const auto d = cache_desc_encode(e);
  // A descriptor with id 5 in slot 4: the id must equal the position, so the whole image is
  // refused.
  std::copy(d.begin(), d.end(), image.begin() + static_cast<std::ptrdiff_t>(cache_desc_offset(4)));
  cache_slots slots;
  EXPECT_EQ(cache_index_parse(image, slots), HTTP_ERR_CACHE_FATAL);
  std::copy(d.begin(), d.end(), image.begin() + static_cast<std::ptrdiff_t>(cache_desc_offset(5)));
  // Slot 4 still holds id bytes 5, 0; writing 255 over the first frees the slot, leaving the
  // descriptor only in its proper place.
  image[cache_desc_offset(4) + 20] = 255;
  EXPECT_EQ(cache_index_parse(image, slots), 0);
  ASSERT_NE(slots[5], nullptr);
  std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(cache_desc_offset(5) + 62), 129, 'x');  // no terminator
  EXPECT_EQ(cache_index_parse(image, slots), HTTP_ERR_CACHE_FATAL);
  // The parse before had filled slot 5, so a refused image must also clear what an earlier one
  // left there.
  EXPECT_EQ(slots[5], nullptr);
}

}  // namespace
