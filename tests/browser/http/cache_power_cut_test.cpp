// A power cut at every changing file call of a store and of index updates:
// the next start finds the old or the new element set, and every element it
// finds has its files.
#include <set>

#include "platforms/simulator/simulation/psy_file_state.h"
#include "platforms/terminal/filemngt/file_op_cut.h"
#include "tests/browser/http/cache_fixture.h"
#include "tml_cases.h"

namespace {

class PowerCutTest : public CacheTest {
 protected:
  // The disk as the last work before the cut left it.
  void baseline() {
    zuk::terminal::fileop_cut_clear();
    cache_fini();
    cache_glob().reset();
    zuk::sim::psy_file_reset();
    std::filesystem::remove_all("http");
    ASSERT_EQ(0, cache_init());
    auto sheet = cache_find_create("emb://embedded.css", "SYST");
    ASSERT_TRUE(sheet.ok());
    sheet.value()->content_type = CONTENT_TYPE_CSS;
    std::string css = "screen { color: black }\n";
    ASSERT_EQ(0, cache_store(sheet.value(), reinterpret_cast<uint8_t*>(css.data()), static_cast<uint32_t>(css.size())));
    ASSERT_EQ(0, cache_update(sheet.value()));
    stored("/a.css", "SRV1", "old a");
    stored("/b.css", "SRV1", "old b");
  }

  // The work under test; stops at the first failure, as its callers would.
  static void work() {
    if (!store_page("two_screens")) return;
    cache_remove(cache_find_by_uri("/b.css", "SRV1"), HTTP_ERR_NOT_CACHED);
  }

  // Stores the test page `name` as "/page.tml"; false (the element removed)
  // when that fails.
  static bool store_page(std::string_view name) {
    std::vector<uint8_t> doc;
    for (const tml_case_doc& c : tml_case_docs)
      if (std::string_view(c.name) == name) doc.assign(c.bytes, c.bytes + c.size);
    auto r = cache_find_create("/page.tml", "SRV1");
    if (!r.ok()) return false;
    cache_elem* page = r.value();
    page->content_type = CONTENT_TYPE_TML;
    if (cache_store(page, doc.data(), static_cast<uint32_t>(doc.size())) != 0 || cache_update(page) != 0) {
      cache_remove(page, HTTP_ERR_INVALID_TML);
      return false;
    }
    return true;
  }

  // Every element of the loaded index has its data file (of its size when
  // `sized`), and a page its table.
  static void check_files(bool sized = true) {
    for (int n = 0; n < static_cast<int>(CACHE_SLOTS); ++n) {
      cache_elem* e = cache_slot(n);
      if (e == nullptr) continue;
      EXPECT_TRUE(std::filesystem::exists(data_path(n))) << e->uri;
      if (sized) {
        EXPECT_EQ(std::filesystem::file_size(data_path(n)), e->el_size) << e->uri;
      }
      if (e->content_type == CONTENT_TYPE_TML) {
        EXPECT_EQ(0, screen_desc_load(e)) << e->uri;
      }
    }
  }
};

TEST_F(PowerCutTest, EveryCutLeavesAWholeElementSet) {
  service_set_current_id("SRV1");
  (void)scope_of("SRV1");
  baseline();
  const auto before = element_set();
  work();
  const auto after = element_set();
  ASSERT_NE(before, after);
  const std::set<std::vector<std::string>> allowed = {
      before, after, {"0:emb://embedded.css", "1:/a.css", "2:/b.css", "3:/page.tml"}};
  for (int cut = 0;; ++cut) {
    baseline();
    zuk::terminal::fileop_cut_after(cut);
    work();
    const bool happened = zuk::terminal::fileop_cut_happened();
    zuk::terminal::fileop_cut_clear();
    ASSERT_EQ(0, reload()) << "cut " << cut;
    EXPECT_TRUE(allowed.count(element_set()) == 1) << "cut " << cut;
    check_files();
    if (!happened) {
      EXPECT_GT(cut, 8);  // the work made that many changing calls
      break;
    }
  }
}

// A page stored over itself, shorter: its data file is written over and cut
// at the new end rather than emptied first. Until the index has the new
// size, a cut may leave the file of either size, as emptying it did.
TEST_F(PowerCutTest, EveryCutOfAPageStoredOverItselfLeavesItsFiles) {
  service_set_current_id("SRV1");
  (void)scope_of("SRV1");
  for (int cut = 0;; ++cut) {
    baseline();
    ASSERT_TRUE(store_page("two_screens"));
    const auto before = element_set();
    zuk::terminal::fileop_cut_after(cut);
    (void)store_page("no_cache");
    const bool happened = zuk::terminal::fileop_cut_happened();
    zuk::terminal::fileop_cut_clear();
    ASSERT_EQ(0, reload()) << "cut " << cut;
    const auto after = element_set();
    EXPECT_TRUE(after == before || after.size() + 1 == before.size()) << "cut " << cut;
    check_files(false);
    if (!happened) {
      EXPECT_GT(cut, 2);  // the writes, the cut at the end, the table
      break;
    }
  }
}

}  // namespace
