/*
 * Runs the URL helpers on literal addresses and compares return codes and texts. The wrappers
 * follow and cleanup own the output buffer, pre-fill it with a non-zero character and hand back
 * the code with the zero-terminated text, so a test also sees what a call left behind. Length
 * limits are tested with the longest result that fits and with one character more; a refused
 * result must come out empty, not shortened.
 */
#include "utils/common/url.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "utils/common/error_codes.h"
#include "utils/common/url_pieces.h"

namespace {

struct Resolved {
  int rc;
  std::string text;
};

// The 'x' fill makes a call that writes nothing differ from one that stores an empty text, which
// the failure tests rely on.
Resolved follow(std::string_view current, std::string_view link) {
  std::array<char, URL_MAX_LENGTH + 1> out;
  out.fill('x');
  const int rc = url_follow_link(current, link, out);
  return {rc, out.data()};
}

// max_chars leaves out the terminator, hence the extra byte. Returning out itself instead of
// c_str() would carry the leftover fill along.
Resolved cleanup(std::string_view uri, std::size_t max_chars = URL_MAX_LENGTH) {
  std::string out(max_chars + 1, 'x');
  const int rc = url_cleanup(uri, out);
  return {rc, out.c_str()};
}

TEST(UrlClassify, Table) {
  const struct {
    const char* url;
    int cls;
  } cases[] = {
      {"/vas/services/idle.tml", 64}, {"/a/b.tml", 0},        {"http://gw/x", 4},
      {"HtTp://gw/x", 4},             {"emb://a.tml", 6},     {"EMB://a.tml", 6},
      {"tmlvar://v", 20},             {"TmlVar://v", 20},     {"svc:///p/q.tml", 36},
      {"b.tml", 1},                   {"#s1", 9},             {"", 2},
      {"/x:///y", 0},                 {"emb://x:///y", 6},    {"http:/x", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(url_classify(c.url), c.cls) << c.url;
}

TEST(UrlFollowLink, Resolves) {
  const struct {
    const char* current;
    const char* link;
    const char* result;
  } cases[] = {
      {"emb://dir/a.tml#s1", "b.tml", "emb://dir/b.tml"},
      {"emb://dir/a.tml#s1", "#s2", "emb://dir/a.tml#s2"},
      {"emb://dir/a.tml", "#s2", "emb://dir/a.tml#s2"},
      {"emb://a/b/c.tml", "../x.tml", "emb://a/x.tml"},
      {"emb://a/c.tml", "./y.tml", "emb://a/y.tml"},
      {"emb://a/c.tml", "d/./e/../f.tml#s", "emb://a/d/f.tml#s"},
      {"emb://a.tml", "svc:///p/q.tml", "svc:///p/q.tml"},
      {"emb://a.tml", "svc:///p/../q.tml#s", "svc:///p/../q.tml#s"},  // service links stay as given
      {"emb://a.tml", "HTTP://gw/a/../b.tml", "HTTP://gw/b.tml"},
      {"emb://a.tml", "http://gw/./b.tml#s", "http://gw/b.tml#s"},
      {"emb://a.tml", "/vas/services/x/../idle.tml", "/vas/services/idle.tml"},
      {"emb://a.tml", "/../../x.tml", "/x.tml"},  // parent steps stop at the root
      {"/a/b.tml", "../../../c.tml", "/c.tml"},
      {"tmlvar://v/p.tml", "q.tml", "tmlvar://v/q.tml"},
      {"emb://dir/a.tml#x/y", "b.tml", "emb://dir/b.tml"},  // a slash in the screen part is not a directory
      {"a.tml", "b.tml", "b.tml"},                          // no directory: the link stands alone
      {"", "../b.tml", "/b.tml"},
  };
  for (const auto& c : cases) {
    const Resolved r = follow(c.current, c.link);
    EXPECT_EQ(r.rc, 0) << c.current << " + " << c.link;
    EXPECT_EQ(r.text, c.result) << c.current << " + " << c.link;
  }
}

TEST(UrlFollowLink, Failures) {
  const struct {
    const char* current;
    const char* link;
    int rc;
  } cases[] = {
      {"emb://a/b.tml", "../../x.tml", COMMON_ERR_URI_LENGTH},  // steps above the scheme: empty
      {"", "#s", COMMON_ERR_URI_LENGTH},                        // a screen of no document
      {"emb://a.tml", "", COMMON_ERR_RUNTIME},                  // no link
  };
  for (const auto& c : cases) {
    const Resolved r = follow(c.current, c.link);
    EXPECT_EQ(r.rc, c.rc) << c.current << " + " << c.link;
    EXPECT_EQ(r.text, "") << c.current << " + " << c.link;
  }
}

// The directory has 6 + 100 + 1 = 107 characters and name128 the remaining 21, so the joined
// address is exactly 128 long.
TEST(UrlFollowLink, ResultLimitIs128Characters) {
  const std::string dir = "emb://" + std::string(100, 'd') + "/";
  const std::string name128(128 - dir.size(), 'n');

  EXPECT_EQ(follow(dir + "a.tml", name128).rc, 0);
  EXPECT_EQ(follow(dir + "a.tml", name128).text, dir + name128);

  // 129 characters, whether from the path, the appended screen part or a service link.
  EXPECT_EQ(follow(dir + "a.tml", name128 + "n").rc, COMMON_ERR_URI_LENGTH);
  EXPECT_EQ(follow(dir + "a.tml", name128 + "n").text, "");
  // Dropping two characters makes room for "#s": 107 + 19 + 2 = 128. Dropping one gives 129.
  EXPECT_EQ(follow(dir + "a.tml", name128.substr(2) + "#s").rc, 0);
  EXPECT_EQ(follow(dir + "a.tml", name128.substr(1) + "#s").rc, COMMON_ERR_URI_LENGTH);
  const std::string service = "svc:///" + std::string(121, 'p');
  EXPECT_EQ(follow("emb://a.tml", service).rc, 0);
  EXPECT_EQ(follow("emb://a.tml", service + "p").rc, COMMON_ERR_URI_LENGTH);
  EXPECT_EQ(follow("emb://a.tml", service + "p").text, "");

  // A joined address may be long before cleaning shortens it.
  const std::string detour = std::string(60, 'z') + "/../" + std::string(60, 'z') + "/../x.tml";
  // The joined text has 107 + 133 = 240 characters, but the limit applies to the 112 that remain
  // once both detours cancel out.
  EXPECT_EQ(follow(dir + "a.tml", detour).text, dir + "x.tml");
}

TEST(UrlFollowLink, SmallerBufferBoundsTheResult) {
  std::array<char, 10> out;
  out.fill('x');
  EXPECT_EQ(url_follow_link("emb://a.tml", "emb://b.tml", out), COMMON_ERR_URI_LENGTH);
  EXPECT_EQ(out[0], '\0');
  std::array<char, 12> fits;
  EXPECT_EQ(url_follow_link("emb://a.tml", "emb://b.tml", fits), 0);
  EXPECT_STREQ(fits.data(), "emb://b.tml");
  EXPECT_EQ(url_follow_link("emb://a.tml", "emb://b.tml", std::span<char>()), COMMON_ERR_RUNTIME);
}

TEST(UrlCleanup, Normalises) {
  EXPECT_EQ(cleanup("emb://a/./b/../c.tml#s").text, "emb://a/c.tml");
  EXPECT_EQ(cleanup("../x").text, "/x");
  EXPECT_EQ(cleanup("a/../../x").text, "/x");
  // Called directly, cleaning resolves steps in a service address too, whereas url_follow_link
  // leaves such a link as given.
  EXPECT_EQ(cleanup("svc:///p/../q.tml").text, "svc:///q.tml");
  EXPECT_EQ(cleanup("emb://a/.hidden/b").text, "emb://a/b");  // any piece starting with "." is a step
  EXPECT_EQ(cleanup("").rc, COMMON_ERR_RUNTIME);
  // Without the screen part, or once the "." step is dropped, no document is left, and an empty
  // result counts as a length error.
  EXPECT_EQ(cleanup("#s").rc, COMMON_ERR_URI_LENGTH);
  EXPECT_EQ(cleanup("./").rc, COMMON_ERR_URI_LENGTH);
  EXPECT_EQ(cleanup("emb://../a/b").rc, COMMON_ERR_URI_LENGTH);

  EXPECT_EQ(cleanup("emb://a/b.tml", 13).text, "emb://a/b.tml");
  const Resolved cut = cleanup("emb://a/b.tml", 12);
  EXPECT_EQ(cut.rc, COMMON_ERR_URI_LENGTH);
  EXPECT_EQ(cut.text, "");
}

// Pieces keep their trailing separator, so a final slash adds no empty piece. The scheme and its
// slashes form the first piece, along with any blank before them.
TEST(UrlPieces, SplitAndRoot) {
  const auto pieces = url_parse("emb://a/b/c.tml", "/");
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].url_piece, "emb://");
  EXPECT_TRUE(pieces[0].is_absolute);
  EXPECT_EQ(pieces[1].url_piece, "a/");
  EXPECT_EQ(pieces[3].url_piece, "c.tml");
  EXPECT_FALSE(pieces[3].is_absolute);

  const auto service = url_parse("my svc:///x/", "/");
  ASSERT_EQ(service.size(), 2u);
  EXPECT_EQ(service[0].url_piece, "my svc:///");
  EXPECT_EQ(service[1].url_piece, "x/");

  const auto rooted = url_parse("/a", "/");
  ASSERT_EQ(rooted.size(), 2u);
  EXPECT_TRUE(is_root_element(rooted[0]));
  EXPECT_FALSE(is_root_element(rooted[1]));
}

TEST(UrlBase, UpToLastSlash) {
  std::array<char, 129> out;
  EXPECT_EQ(url_base(out, "emb://dir/./a.tml#s/x"), 0);
  EXPECT_STREQ(out.data(), "emb://dir/");
  EXPECT_EQ(url_base(out, "a.tml"), 0);
  EXPECT_STREQ(out.data(), "");
  // The call before left an empty text, so a mark is needed to show that this one writes its own
  // terminator.
  out[0] = 'x';
  EXPECT_EQ(url_base(out, ""), 0);
  EXPECT_STREQ(out.data(), "");
}

// Only the text before "#" is compared, and in full: a prefix is no match in either order. Two
// empty addresses are not the same page.
TEST(UrlSamePage, Table) {
  const struct {
    const char* a;
    const char* b;
    int same;
  } cases[] = {
      {"emb://a.tml#x", "emb://a.tml#y", 1}, {"emb://a.tml", "emb://a.tmlx", 0},
      {"emb://a.tml", "emb://a.tml", 1},     {"emb://a.tml#x", "emb://a.tml", 1},
      {"emb://a.tmlx", "emb://a.tml", 0},    {"emb://a.tml", "emb://b.tml", 0},
      {"", "", 0},                           {"emb://a.tml", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(url_same_page(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST(UrlParts, ServiceNameAndScreen) {
  std::array<char, 129> out;
  EXPECT_EQ(url_get_service_name("svc:///p/q.tml", out), 0);
  EXPECT_STREQ(out.data(), "svc");
  EXPECT_EQ(url_get_service_name("emb://a.tml", out), -1);
  EXPECT_STREQ(out.data(), "");

  EXPECT_EQ(url_get_screen_interface_id("emb://a.tml#s1#x", out), 0);
  EXPECT_STREQ(out.data(), "s1#x");
  EXPECT_EQ(url_get_screen_interface_id("emb://a.tml", out), -1);
  EXPECT_STREQ(out.data(), "");

  const std::string name128(128, 's');
  EXPECT_EQ(url_get_service_name(name128 + ":///p", out), 0);
  EXPECT_EQ(url_get_service_name(name128 + "s:///p", out), -1);
  EXPECT_STREQ(out.data(), "");
  EXPECT_EQ(url_get_screen_interface_id("a#" + name128, out), 0);
  EXPECT_EQ(url_get_screen_interface_id("a#s" + name128, out), -1);

  std::array<char, 3> small;
  EXPECT_EQ(url_get_service_name("abc:///p", small), -1);
  EXPECT_EQ(url_get_service_name("ab:///p", small), 0);
  EXPECT_STREQ(small.data(), "ab");
}

}  // namespace
