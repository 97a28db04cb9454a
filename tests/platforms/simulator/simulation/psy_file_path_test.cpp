/*
 * Tests how a drive path is turned into a host path below the simulated root, and which paths are
 * refused. Most cases sit in one table that feeds convert_path() and compares either the error
 * code or the resulting host path. The other tests cover what the conversion depends on besides
 * its arguments: the current directory set by psyFileChDir(), the root fixed at the first use, and
 * directories that vanish or change into links between two calls.
 */
#include <filesystem>
#include <string>

#include "platforms/simulator/simulation/psy_file_path.h"
#include "tests/platforms/simulator/simulation/psy_file_fixture.h"

namespace {

namespace fs = std::filesystem;
using zuk::sim::convert_path;

// One row of the table: a nonzero code is the expected error and leaves below unused, hence the
// null there.
struct PathCase {
  const char* path;
  psy_filetype kind;
  int code;            // 0: converts
  const char* below;   // expected host path below the root when it converts
};

// Adds to the file fixture a tree with a directory six levels deep and links that lead out of the
// root or stay inside it.
class ConvertPath : public PsyFileTest {
 protected:
  void SetUp() override {
    // Comes first because the lines below build on the directories the base fixture provides.
    PsyFileTest::SetUp();
    make_dirs("vas/services");
    make_dirs("a/b/c/d/e/f");
    write_host(outside_ / "secret", "x");
    fs::create_symlink(outside_, root_ / "out");            // directory outside
    fs::create_symlink(outside_ / "secret", root_ / "evil"); // file outside
    fs::create_symlink(outside_ / "none", root_ / "dangle"); // would create outside
    fs::create_symlink("../rootx", root_ / "sib");          // same prefix as the root
    fs::create_symlink(root_ / "vas", root_ / "inlink");    // stays inside
  }
};

// The rows pair cases that differ in one point, such as a name of 12 or 13 characters. The kind
// matters too: c:/vas/.. is the root when a directory is asked for, but a bad name for a file. At
// depth, c:/a/b/c/d/e/x is accepted since the limit of five counts the directories and not the
// file in the last one.
TEST_F(ConvertPath, Table) {
  const PathCase cases[] = {
      {"c:/vas/services/idle.tml", psy_file, 0, "vas/services/idle.tml"},
      {"c:/vas/nosuch/idle.tml", psy_file, PSY_FILE_ERR_NOT_FOUND, nullptr},
      {"C:/vas/Services/idle.tml", psy_file, PSY_FILE_ERR_NOT_FOUND, nullptr},  // case kept
      {"d:/vas/x", psy_file, 0, "vas/x"},                                       // any drive letter
      {"idle.tml", psy_file, 0, "idle.tml"},
      {"c:idle.tml", psy_file, 0, "idle.tml"},
      {"", psy_file, PSY_FILE_ERR_BAD_NAME, nullptr},
      {"c:/abcdefgh.txt", psy_file, 0, "abcdefgh.txt"},                         // 12 characters
      {"c:/abcdefghi.txt", psy_file, PSY_FILE_ERR_BAD_NAME, nullptr},           // 13 characters
      {"c:/nosuch/abcdefghi.txt", psy_file, PSY_FILE_ERR_BAD_NAME, nullptr},    // name checked first
      {"c:/vas/..", psy_file, PSY_FILE_ERR_BAD_NAME, nullptr},
      {"c:/vas/.", psy_dir_create, PSY_FILE_ERR_BAD_NAME, nullptr},
      {"c:/vas/..", psy_dir, 0, ""},
      {"c:/", psy_dir, 0, ""},
      {"c:", psy_dir, 0, ""},
      {"c:/../x", psy_file, PSY_FILE_ERR_NOT_FOUND, nullptr},
      {"c:/vas/../../x", psy_file, PSY_FILE_ERR_NOT_FOUND, nullptr},
      {"c:/..", psy_dir, PSY_FILE_ERR_NOT_FOUND, nullptr},
      {"../root/x", psy_file, 0, "x"},                                          // back inside
      {"c:/out/secret", psy_file, PSY_FILE_ERR_NOT_FOUND, nullptr},
      {"c:/out", psy_dir, PSY_FILE_ERR_NOT_FOUND, nullptr},
      {"c:/evil", psy_file, PSY_FILE_ERR_NOT_FOUND, nullptr},
      {"c:/dangle", psy_file, PSY_FILE_ERR_NOT_FOUND, nullptr},
      {"c:/sib/secret", psy_file, PSY_FILE_ERR_NOT_FOUND, nullptr},
      {"c:/inlink/x", psy_file, 0, "vas/x"},
      {"c:/a/b/c/d/e", psy_dir_create, 0, "a/b/c/d/e"},                         // fifth level
      {"c:/a/b/c/d/e/f", psy_dir_create, PSY_FILE_ERR_TOO_DEEP, nullptr},       // sixth level
      {"c:/a/b/c/d/e/x", psy_file, 0, "a/b/c/d/e/x"},
      {"c:/a/b/c/d/e", psy_dir, 0, "a/b/c/d/e"},
      {"c:/a/b/c/d/e/f", psy_dir, PSY_FILE_ERR_TOO_DEEP, nullptr},
      {"c:/a/b/c/d/e/f/x", psy_file, PSY_FILE_ERR_TOO_DEEP, nullptr},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = convert_path(c.path, c.kind);
    if (c.code != 0) {
      EXPECT_EQ(c.code, r.error());
      // Reading the path of a failed result would be meaningless, so a refused row ends here.
      continue;
    }
    ASSERT_TRUE(r.ok()) << r.error();
    // An empty below stands for the root itself, which must come back with nothing added to it.
    EXPECT_EQ(std::string(c.below).empty() ? root_.string() : host(c.below), *r);
  }
}

// Walks the current directory through the tree and checks it after each change, both as text and
// by how a relative name converts. A path with a drive and a slash ignores it.
TEST_F(ConvertPath, RelativeNamesFollowTheCurrentDirectory) {
  // One more than the longest path, for the terminating zero.
  char cur[PSY_FILE_MAX_PATH + 1];
  ASSERT_EQ(0, psyFileGetCurDir(cur));
  EXPECT_STREQ("c:/", cur);

  ASSERT_EQ(0, psyFileChDir("c:/vas"));
  ASSERT_EQ(0, psyFileGetCurDir(cur));
  EXPECT_STREQ("c:/vas", cur);
  EXPECT_EQ(host("vas/services/idle.tml"), *convert_path("services/idle.tml", psy_file));
  EXPECT_EQ(host("x"), *convert_path("c:/x", psy_file));

  // The link leads to vas, and the directory is remembered under that real name. The .. steps
  // below therefore count from vas/services.
  ASSERT_EQ(0, psyFileChDir("c:/inlink/services"));  // stored in canonical form
  ASSERT_EQ(0, psyFileGetCurDir(cur));
  EXPECT_STREQ("c:/vas/services", cur);

  // From vas/services two steps up reach the root and the third would leave it. The same two steps
  // are accepted further down, where they end exactly at the root.
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileChDir("../../.."));
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileChDir("c:/out"));
  EXPECT_EQ(PSY_FILE_ERR_TOO_DEEP, psyFileChDir("c:/a/b/c/d/e/f"));
  ASSERT_EQ(0, psyFileGetCurDir(cur));
  EXPECT_STREQ("c:/vas/services", cur);  // unchanged by the refusals

  ASSERT_EQ(0, psyFileChDir("../.."));
  ASSERT_EQ(0, psyFileGetCurDir(cur));
  EXPECT_STREQ("c:/", cur);
}

// Once the root has been moved away, names of any kind must fail, even a new file that would need
// nothing but its parent. Moving it back makes the same names convert again, so the failure isn't
// remembered.
TEST_F(ConvertPath, NamesInAVanishedRootAreNotFound) {
  write_host(root_ / "f", "x");
  ASSERT_TRUE(convert_path("c:/f", psy_file).ok());  // the root is fixed now
  const fs::path away = base_ / "away";
  fs::rename(root_, away);
  for (const char* name : {"c:/f", "c:/new", "c:/vas/x"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, convert_path(name, psy_file).error());
  }
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, convert_path("c:/", psy_dir).error());
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, convert_path("c:/new", psy_dir_create).error());
  fs::rename(away, root_);
  EXPECT_EQ(host("new"), *convert_path("c:/new", psy_file));
}

// Guards against a directory that was once found to be inside being taken as such for good. The
// path is converted, the directory goes away through the psy calls, and a link to the outside
// takes its name; the same path must now be refused.
TEST_F(ConvertPath, ARemovedOrRenamedDirectoryIsCheckedAgain) {
  // Gives the outside the same e, so that d/e exists through the link too. The refusal then has to
  // come from where the link leads, not from a missing directory.
  fs::create_directories(outside_ / "e");
  for (const bool renamed : {false, true}) {
    SCOPED_TRACE(renamed ? "renamed" : "removed");
    make_dirs("d/e");
    ASSERT_EQ(host("d/e/f"), *convert_path("c:/d/e/f", psy_file));  // both levels proven
    if (renamed)
      ASSERT_EQ(0, psyFileRename("c:/d", "c:/g"));
    else
      ASSERT_EQ(0, psyFileRmDir("c:/d", PSY_FILE_RMDIR_RECURSIVE));
    // Where the directory was, a link now leads outside the root.
    fs::create_symlink(outside_, root_ / "d");
    EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, convert_path("c:/d/e/f", psy_file).error());
    EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileCreate("c:/d/e/f"));
    EXPECT_FALSE(fs::exists(outside_ / "e/f"));
    // Deletes the link only, not what it points to, so that the next round can make a real d
    // again.
    fs::remove(root_ / "d");
    // Present just in the round that renamed; removing a name that doesn't exist is no error here.
    fs::remove_all(root_ / "g");
  }
}

// Changing the host's current directory to one below the root must not move the root along with
// it, or c:/x would end up in vas.
TEST_F(ConvertPath, RootIsFixedAtFirstUse) {
  ASSERT_TRUE(convert_path("c:/x", psy_file).ok());
  fs::current_path(root_ / "vas");
  EXPECT_EQ(host("x"), *convert_path("c:/x", psy_file));
}

}  // namespace
