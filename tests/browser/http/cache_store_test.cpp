// Storing documents and reading them back.
#include <sys/stat.h>

#include <cstdlib>

#include "browser/http/http_cache.h"
#include "tests/browser/http/cache_fixture.h"
#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/iml_dictionary.h"
#include "browser/tmlparse/iml_parse.h"
#include "platforms/terminal/filemngt/file_op_cut.h"
#include "tml_cases.h"

namespace {

// Stores style sheets, compiled pages and image libraries, then checks both what readers get back
// and what the files hold. Content goes in through cache_store, which acts on the element's
// content type, and cache_update then records the element in the index. A page ends up as one data
// file of joined screens plus an "_id" table of 40-byte records that locates each screen. Two
// tests drive the screen table directly through http_store_tml, where bytes wait in memory until
// cache_table_write_pending puts them in the file. Others make the store fail, nest or repeat.
class StoreTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    // The compiler reads the built-in style sheet from the cache.
    auto sheet = cache_find_create("emb://embedded.css", "SYST");
    ASSERT_TRUE(sheet.ok());
    sheet.value()->content_type = CONTENT_TYPE_CSS;
    std::string css = "screen { color: black }\n";
    ASSERT_EQ(0, cache_store(sheet.value(), reinterpret_cast<uint8_t*>(css.data()), static_cast<uint32_t>(css.size())));
    ASSERT_EQ(0, cache_update(sheet.value()));
    // `read` passes no service with its URI, so the current service must be the one `created`
    // uses.
    service_set_current_id("SRV1");
    (void)scope_of("SRV1");
  }

  static std::vector<uint8_t> page(std::string_view name) {
    for (const tml_case_doc& c : tml_case_docs)
      if (name == c.name) return {c.bytes, c.bytes + c.size};
    ADD_FAILURE() << "no test page " << name;
    return {};
  }

  static cache_elem* created(const char* uri, _content_type type) {
    auto r = cache_find_create(uri, "SRV1");
    EXPECT_TRUE(r.ok());
    r.value()->content_type = type;
    return r.value();
  }

  static std::string read(const char* uri) {
    uint8_t* data = nullptr;
    const int n = http_uri2data(uri, &data);
    // A failure becomes text such as "error -32402", so one string comparison covers both
    // outcomes.
    std::string out = n >= 0 ? std::string(reinterpret_cast<char*>(data), static_cast<std::size_t>(n))
                             : "error " + std::to_string(n);
    // The buffer belongs to the caller; on a failure that left it null, free does nothing.
    std::free(data);
    return out;
  }
};

TEST_F(StoreTest, WithoutContentOnlyALoadingElementFails) {
  cache_elem* e = created("/a.css", CONTENT_TYPE_CSS);
  // The new element has no content yet, so a store without any has nothing to fall back on. Once
  // "old" is stored, the same empty store succeeds and keeps it.
  EXPECT_EQ(-32402, cache_store(e, nullptr, 0));
  uint8_t body[] = {'o', 'l', 'd'};
  ASSERT_EQ(0, cache_store(e, body, 3));
  ASSERT_EQ(0, cache_update(e));
  EXPECT_EQ(0, cache_store(e, body, 0));
  EXPECT_EQ(read("/a.css"), "old");
  // The type is checked at the store: 9 is refused although the bytes were accepted as a style
  // sheet.
  e->content_type = 9;
  EXPECT_EQ(-32405, cache_store(e, body, 3));
}

TEST_F(StoreTest, CompiledPageIsReadBackByScreenName) {
  cache_elem* e = created("/dir/page.tml", CONTENT_TYPE_TML);
  auto doc = page("two_screens");
  ASSERT_EQ(0, cache_store(e, doc.data(), static_cast<uint32_t>(doc.size())));
  EXPECT_EQ(e->data->pending.capacity(), 0u);  // the writing block is not kept with the table
  ASSERT_EQ(0, cache_update(e));
  EXPECT_TRUE(e->is_cacheable);
  ASSERT_EQ(e->data->screens.size(), 2u);
  // Copied by value, because the reload below drops the table it comes from; the id is saved for
  // the same reason.
  const cache_screen menu = e->data->screens[1];
  EXPECT_EQ(std::filesystem::file_size(data_path(e->cache_id)), e->el_size);
  // Two screens at 40 bytes a record.
  EXPECT_EQ(std::filesystem::file_size(data_path(e->cache_id, "_id")), 80u);

  const int id = e->cache_id;
  ASSERT_EQ(0, reload());
  const auto file = bytes_of(data_path(id));
  ASSERT_EQ(file.size(), cache_slot(id)->el_size);
  const std::string all(file.begin(), file.end());
  // The "." segment is dropped before the lookup, and the fragment selects a screen by name.
  EXPECT_EQ(read("/dir/./page.tml#menu"), all.substr(menu.offset, menu.length));
  // Without a fragment the first screen is returned, which runs from 0 to the start of the second.
  EXPECT_EQ(read("/dir/page.tml"), all.substr(0, menu.offset));
  EXPECT_EQ(read("/dir/page.tml#none"), "error -32402");
  // Asking for a screen the page lacks also puts the element into loading, which the two
  // http_is_cached calls below depend on.
  EXPECT_TRUE(cache_slot(id)->is_loading);
  EXPECT_EQ(cache_slot(id)->fd, 0u);
  EXPECT_EQ(1, http_is_cached("/dir/page.tml", 0));
  EXPECT_EQ(0, http_is_cached("/dir/page.tml", 1));  // loading: to be fetched
  EXPECT_EQ(0, http_is_cached("/dir/other.tml", 0));
}

TEST_F(StoreTest, APageStoredAgainRewritesOnlyWhatChanged) {
  cache_elem* e = created("/dir/page.tml", CONTENT_TYPE_TML);
  const auto store = [e](std::string_view name) {
    auto doc = page(name);
    ASSERT_EQ(0, cache_store(e, doc.data(), static_cast<uint32_t>(doc.size())));
    ASSERT_EQ(0, cache_update(e));
  };
  // A file replaced by a new one shows another inode number, while one left alone or written in
  // place keeps its own. A failed stat gives 0.
  const auto inode = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  store("two_screens");
  const auto index = inode(path_of(CACHE_INDEX_FILE));
  const auto table = inode(data_path(e->cache_id, "_id"));
  const auto data = bytes_of(data_path(e->cache_id));

  store("two_screens");
  // The second store has the same content, so neither index nor table may be replaced by a new
  // file.
  EXPECT_EQ(index, inode(path_of(CACHE_INDEX_FILE)));
  EXPECT_EQ(table, inode(data_path(e->cache_id, "_id")));
  EXPECT_EQ(data, bytes_of(data_path(e->cache_id)));

  // A page of one screen: its table replaces the old one, and the data file
  // written over ends where its content does.
  store("no_cache");
  EXPECT_NE(table, inode(data_path(e->cache_id, "_id")));
  EXPECT_EQ(std::filesystem::file_size(data_path(e->cache_id, "_id")), 40u);
  EXPECT_LT(e->el_size, data.size());
  EXPECT_EQ(std::filesystem::file_size(data_path(e->cache_id)), e->el_size);
}

TEST_F(StoreTest, PageDenyingTheCacheIsStoredUncacheable) {
  cache_elem* e = created("/p.tml", CONTENT_TYPE_TML);
  auto doc = page("no_cache");
  ASSERT_EQ(0, cache_store(e, doc.data(), static_cast<uint32_t>(doc.size())));
  // The page itself carries the denial: the store succeeds and only clears the flag.
  EXPECT_FALSE(e->is_cacheable);
  uint8_t bad[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(-32414, cache_store(e, bad, sizeof bad));
}

TEST_F(StoreTest, ReplyDuringACompilationIsDeferred) {
  static cache_elem* other = nullptr;
  // Starts at 1, which is not the expected result, so -3 at the end also proves that the hook ran.
  static int nested = 1;
  other = created("/other.tml", CONTENT_TYPE_TML);
  http_set_fetch_hooks({[](tml_resource_struct*) {
                          static uint8_t byte = 0;
                          // Runs while the outer cache_store is still compiling the page that
                          // asked for the sheet; the inner store must be turned away rather than
                          // start a second compilation.
                          nested = cache_store(other, &byte, 1);
                          return 0;
                        },
                        nullptr});
  cache_elem* e = created("/p.tml", CONTENT_TYPE_TML);
  auto doc = page("with_sheet");
  (void)cache_store(e, doc.data(), static_cast<uint32_t>(doc.size()));
  EXPECT_EQ(nested, -3);
}

TEST_F(StoreTest, ScreenTableRules) {
  cache_elem e;
  e.cache_id = 3;
  // Ten screens of 2 bytes fill the first allocation of 10 records; the eleventh makes it grow to
  // 20.
  for (int n = 0; n < 10; ++n) ASSERT_EQ(0, http_store_tml(&e, ("s" + std::to_string(n)).c_str(), "ab", 2));
  EXPECT_EQ(e.data->allocated, 10);
  ASSERT_EQ(0, http_store_tml(&e, "s10", "c", 1));
  EXPECT_EQ(e.data->allocated, 20);
  // A repeated name is refused and adds nothing: s10 keeps offset 10 * 2 = 20, the size stays 21,
  // and the next screen takes index 11.
  EXPECT_EQ(-32431, http_store_tml(&e, "s3", "x", 1));
  EXPECT_EQ(e.data->screens[10].offset, 20u);
  EXPECT_EQ(e.data->size, 21u);
  // Pending bytes must be written before the file is closed, or the length check below would miss
  // them.
  ASSERT_EQ(0, cache_table_write_pending(*e.data));
  FileOpFileClose(e.data->fid);
  EXPECT_EQ(bytes_of(data_path(3)).size(), 21u);
  const std::string long_name(40, 'n');
  ASSERT_EQ(0, http_store_tml(&e, long_name.c_str(), nullptr, 4));
  // Names are kept to 32 characters, so the 40-character one is found by its first 32.
  EXPECT_EQ(screen_find(e.data.get(), long_name.substr(0, 32).c_str()), &e.data->screens[11]);
  // An empty name means the first screen, while an unknown one gives null.
  EXPECT_EQ(screen_find(e.data.get(), ""), &e.data->screens[0]);
  EXPECT_EQ(screen_find(e.data.get(), "zz"), nullptr);
}

TEST_F(StoreTest, PartsReachTheDataFileInOrderWhateverTheirSize) {
  cache_elem e;
  e.cache_id = 4;
  // Small parts filling a block and crossing it, one larger than a block,
  // and a tail left for the end of the store.
  const std::size_t sizes[] = {7000, 7000, 7000, 40000, 1, 16384, 5};
  std::string expected;
  for (std::size_t n = 0; n < std::size(sizes); ++n) {
    const std::string part(sizes[n], static_cast<char>('a' + n));
    ASSERT_EQ(0, http_store_tml(&e, ("p" + std::to_string(n)).c_str(), part.data(), static_cast<uint32_t>(part.size())));
    expected += part;
  }
  ASSERT_EQ(0, cache_table_write_pending(*e.data));
  ASSERT_EQ(0, cache_table_write_pending(*e.data));  // nothing twice
  FileOpFileClose(e.data->fid);
  const auto file = bytes_of(data_path(4));
  // EXPECT_TRUE on the comparison keeps a mismatch from printing two strings of 77390 bytes.
  EXPECT_TRUE(std::string(file.begin(), file.end()) == expected);
  // Offsets count all parts, written or still pending: 3 * 7000 = 21000.
  EXPECT_EQ(e.data->screens[3].offset, 21000u);

  cache_elem lost;
  lost.cache_id = 5;
  // Three bytes only go into the pending block, so this succeeds and the lost file shows up at the
  // later write.
  ASSERT_EQ(0, http_store_tml(&lost, "s", "abc", 3));
  FileOpFileClose(lost.data->fid);  // the file went from under the store
  EXPECT_EQ(HTTP_ERR_NO_SPACE, cache_table_write_pending(*lost.data));
  lost.data->fid = 0;
}

// One failing file call anywhere in a store: the store fails, or the page it
// stored is whole.
TEST_F(StoreTest, AFailingFileCallNeverLeavesAPartPageStored) {
  const auto doc = page("two_screens");
  for (int n = 0;; ++n) {
    SCOPED_TRACE(n);
    cache_elem* e = created("/once.tml", CONTENT_TYPE_TML);
    std::vector<uint8_t> copy = doc;
    // n calls go through before one fails, so each round moves the failure one call further into
    // the store.
    zuk::terminal::fileop_fail_once_after(n);
    const int rc = cache_store(e, copy.data(), static_cast<uint32_t>(copy.size()));
    const bool failed = zuk::terminal::fileop_cut_happened();
    zuk::terminal::fileop_cut_clear();
    // Success is the only outcome checked here: a store may survive the failed call, but then its
    // data and table must both be whole.
    if (rc == 0) {
      EXPECT_EQ(std::filesystem::file_size(data_path(e->cache_id)), e->el_size);
      EXPECT_EQ(0, screen_desc_load(e));
    }
    // No call failed, so the store needed n changing calls or fewer; every position has been tried
    // and the loop can end.
    if (!failed) {
      EXPECT_EQ(0, rc);
      EXPECT_GT(n, 3);  // the store made that many changing calls
      break;
    }
  }
}

TEST_F(StoreTest, ScreenTableFileOfBadSizeIsRefused) {
  cache_elem* e = created("/p.tml", CONTENT_TYPE_TML);
  // 41 is no multiple of the 40-byte record; 80 below gives exactly two.
  write_bytes(data_path(e->cache_id, "_id"), std::vector<uint8_t>(41));
  EXPECT_EQ(-32412, screen_desc_load(e));
  write_bytes(data_path(e->cache_id, "_id"), std::vector<uint8_t>(80));
  EXPECT_EQ(0, screen_desc_load(e));
  EXPECT_EQ(e->data->screens.size(), 2u);
}

// Image library: header, <table> with one <img> of `declared` bytes, END,
// then `data_len` bytes of data.
std::vector<uint8_t> image_library(std::string_view declared, std::size_t data_len) {
  std::vector<uint8_t> doc(bxml_header, bxml_header + 4);
  // Bit 0x40 marks an element with content and 0x80 one with attributes. The first END below
  // therefore closes the attribute list of the image, the second the table.
  doc.push_back(0x40 | iml_element_table);
  doc.push_back(0x80 | iml_element_img);
  for (const auto& [code, text] : {std::pair{iml_attr_name, std::string_view("logo.bmp")}, {iml_attr_size, declared}}) {
    doc.push_back(code);
    doc.push_back(BXML_STR_I);
    doc.insert(doc.end(), text.begin(), text.end());
    doc.push_back(0);
  }
  doc.push_back(BXML_END);
  doc.push_back(BXML_END);
  // The data runs up from 'a', so 10 bytes read "abcdefghij" and a wrong split would show.
  for (std::size_t i = 0; i < data_len; ++i) doc.push_back(static_cast<uint8_t>('a' + i));
  return doc;
}

TEST_F(StoreTest, ImageLibraryIsSplitAndItsRecordsMustCoverTheRest) {
  cache_elem* e = created("/lib.iml", CONTENT_TYPE_IMAGELIB);
  // The record declares 10 bytes but 12 follow, so 2 belong to no image and the library is
  // refused.
  auto doc = image_library("10", 12);
  EXPECT_EQ(-32427, cache_store(e, doc.data(), static_cast<uint32_t>(doc.size())));
  doc = image_library("10", 10);
  ASSERT_EQ(0, cache_store(e, doc.data(), static_cast<uint32_t>(doc.size())));
  ASSERT_EQ(0, cache_update(e));
  // Only the image data counts towards the size, not the markup in front of it.
  EXPECT_EQ(e->el_size, 10u);
  EXPECT_EQ(read("/lib.iml#logo.bmp"), "abcdefghij");
}

}  // namespace
