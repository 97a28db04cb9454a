// Power-on of the client, the storage erase that keeps the posts, and the
// embedded pages installed from the terminal's files.
#include "tests/browser/http/http_fixture.h"
#include "tml_cases.h"

namespace {

// Drives the install of pages from the directory emb, the check for sized menus, the full storage
// erase and client start-up, then reads the outcome back through the cache and the file system.
// Tests start on a power-cycled terminal with SYST as the current service and emb present. Most
// then call base_files for a style sheet and two pages, change a single file and run
// http_install_embedded. Lookups through emb search under SYST, so the service set in SetUp and
// the one in emb must stay the same.
class EmbeddedTest : public HttpTest {
 protected:
  void SetUp() override {
    HttpTest::SetUp();
    std::filesystem::create_directories("emb");
    service_set_current_id("SYST");
  }
  static void emb_file(const std::string& name, const std::vector<uint8_t>& bytes) { write_bytes("emb/" + name, bytes); }
  static std::vector<uint8_t> page(std::string_view name) {
    // An unknown name marks the test as failed but does not stop it: the caller goes on with an
    // empty page.
    for (const tml_case_doc& c : tml_case_docs)
      if (name == c.name) return {c.bytes, c.bytes + c.size};
    ADD_FAILURE() << "no test page " << name;
    return {};
  }
  static std::vector<uint8_t> text(std::string_view t) { return {t.begin(), t.end()}; }
  void base_files() {
    emb_file("embedded.css", text("screen { color: black }\n"));
    emb_file("embedded.tml", page("two_screens"));
    emb_file("e_menu.tml", page("two_screens"));
  }
  static const cache_elem* emb(const char* uri) { return cache_find_by_uri(uri, "SYST"); }
};

TEST_F(EmbeddedTest, EveryPageOfTheDirectoryIsInstalledPermanent) {
  base_files();
  emb_file("other.TML", page("two_screens"));
  emb_file("look.Css", text("screen { color: white }\n"));
  // Neither .css nor .tml, so the install passes over it without failing. The extensions of the
  // two files above are matched whatever their case.
  emb_file("notes.txt", text("x"));
  ASSERT_EQ(0, http_install_embedded());
  for (const char* uri : {"emb://embedded.css", "emb://embedded.tml", "emb://e_menu.tml", "emb://other.TML", "emb://look.Css"}) {
    const cache_elem* e = emb(uri);
    ASSERT_NE(nullptr, e) << uri;
    EXPECT_TRUE(e->is_permanent) << uri;
    EXPECT_TRUE(e->is_cacheable) << uri;
    EXPECT_EQ(0, cache_validate(e)) << uri;
  }
  EXPECT_EQ(CONTENT_TYPE_CSS, emb("emb://look.Css")->content_type);
  EXPECT_EQ(CONTENT_TYPE_TML, emb("emb://other.TML")->content_type);
  EXPECT_EQ(nullptr, emb("emb://notes.txt"));
  uint8_t* data = nullptr;
  // The style sheet text is 24 bytes with its line end. The buffer handed back belongs to the
  // caller, hence the free.
  ASSERT_EQ(24, http_uri2data("emb://look.Css", &data));
  std::free(data);
}

TEST_F(EmbeddedTest, AFailedInstallRevertsTheEmbeddedEntries) {
  base_files();
  ASSERT_EQ(0, http_install_embedded());
  emb_file("broken.tml", text("not a page"));
  // Only a negative result is asked for, not a particular code.
  EXPECT_GT(0, http_install_embedded());
  // The pages installed before are usable as they were.
  for (const char* uri : {"emb://embedded.css", "emb://embedded.tml", "emb://e_menu.tml"}) {
    ASSERT_NE(nullptr, emb(uri)) << uri;
    EXPECT_EQ(0, cache_validate(emb(uri))) << uri;
  }
  EXPECT_EQ(nullptr, emb("emb://broken.tml"));
}

TEST_F(EmbeddedTest, AMissingFixedPageFailsOnlyWithoutAnElement) {
  emb_file("embedded.tml", page("two_screens"));
  emb_file("e_menu.tml", page("two_screens"));
  // Only embedded.css is missing, and no earlier install has left an element for it.
  EXPECT_EQ(HTTP_ERR_FILE_OPEN, http_install_embedded());
  base_files();
  ASSERT_EQ(0, http_install_embedded());
  std::filesystem::remove("emb/e_menu.tml");
  // Its element stays, but what is not loaded is not cleaned away either.
  EXPECT_EQ(0, http_install_embedded());
  EXPECT_NE(nullptr, emb("emb://e_menu.tml"));
}

TEST_F(EmbeddedTest, ALongNameIsListedWithoutItsScheme) {
  base_files();
  emb_file(std::string(70, 'n') + ".tml", page("two_screens"));
  // It cannot be named in the directory either, so the install fails.
  EXPECT_EQ(HTTP_ERR_FILE_OPEN, http_install_embedded());
  EXPECT_EQ(nullptr, emb(("emb://" + std::string(70, 'n') + ".tml").c_str()));
}

TEST_F(EmbeddedTest, NoDirectoryIsAFileError) {
  std::filesystem::remove_all("emb");
  EXPECT_EQ(HTTP_ERR_FILE_OPEN, http_install_embedded());
}

TEST_F(EmbeddedTest, EmbeddedLinksAreInstalledNotFetched) {
  base_files();
  tml_resource_struct l{};
  std::strcpy(l.href, "emb://embedded.css");
  l.rev = HTTP_LINK_STYLESHEET;
  EXPECT_EQ(0, http_retrieve_link(&l));
  // No install ran before the link was retrieved and the test opens no connection, so this element
  // can only come from the file in emb.
  ASSERT_NE(nullptr, emb("emb://embedded.css"));
  EXPECT_TRUE(emb("emb://embedded.css")->is_permanent);
}

TEST_F(EmbeddedTest, CheckEmbeddedLooksForTheSizedMenus) {
  EXPECT_EQ(0, http_check_embedded());
  for (const char* name : {"e_bw.tml", "e_medium.tml", "e_large.tml", "e_xlarge.tml"}) {
    // The content is no valid page: the check goes by the file being there. Each file is removed
    // again so that the next name has to give the 1 alone.
    emb_file(name, text("x"));
    EXPECT_EQ(1, http_check_embedded()) << name;
    std::filesystem::remove(std::string("emb/") + name);
  }
}

TEST_F(EmbeddedTest, FullDestroyKeepsThePosts) {
  for (const char* name : {"posts", "postsbak", "c00000001", "request"}) write_bytes(path_of(name), text("x"));
  EXPECT_EQ(0, http_full_destroy());
  EXPECT_TRUE(std::filesystem::exists(path_of("posts")));
  EXPECT_TRUE(std::filesystem::exists(path_of("postsbak")));
  EXPECT_FALSE(std::filesystem::exists(path_of("c00000001")));
  EXPECT_FALSE(std::filesystem::exists(path_of("request")));
  EXPECT_FALSE(std::filesystem::exists(path_of(CACHE_INDEX_FILE)));
}

TEST_F(EmbeddedTest, InitStartsAnEmptyCacheWhenTheIndexCannotBeLoaded) {
  stored("/vas/a.css", "SYST");
  // Both files are spoiled, so neither can give the old entries back. The reset below drops the
  // state in memory, which leaves http_init nothing but the files to start from.
  write_bytes(path_of(CACHE_INDEX_FILE), text("garbage"));
  write_bytes(path_of("cache.binbak"), text("garbage"));
  cache_fini();
  cache_glob().reset();
  EXPECT_EQ(0, http_init(0));
  EXPECT_EQ(nullptr, cache_find_by_uri("/vas/a.css", "SYST"));
  EXPECT_TRUE(std::filesystem::exists(path_of(CACHE_INDEX_FILE)));
}

TEST_F(EmbeddedTest, InitAfterAnUpgradeKeepsOnlyThePosts) {
  stored("/vas/a.css", "SYST");
  write_bytes(path_of("posts"), text("p"));
  cache_fini();
  cache_glob().reset();
  // The index is not spoiled here, unlike in the test before: the argument 1 alone makes start-up
  // drop the stored page.
  EXPECT_EQ(0, http_init(1));
  EXPECT_EQ(nullptr, cache_find_by_uri("/vas/a.css", "SYST"));
  EXPECT_TRUE(std::filesystem::exists(path_of("posts")));
}

TEST_F(EmbeddedTest, InitFailsWhenNoCacheCanBeMade) {
  cache_fini();
  cache_glob().reset();
  std::filesystem::remove_all("http");
  // A plain file under the directory's name keeps the directory from being created. It is removed
  // at the end so that http can be a directory again.
  write_bytes("http", text("a file where the directory goes"));
  EXPECT_EQ(HTTP_ERR_CACHE_DIR, http_init(0));
  std::filesystem::remove("http");
}

}  // namespace
