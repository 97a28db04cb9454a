/*
 * Checks the psyFile calls that work on names rather than on open handles: creating, renaming,
 * removing, making and removing directories, and asking for status. Each result code is paired
 * with a look at the host file system, so that a refused call is also shown to have changed
 * nothing. Several tests plant symbolic links that lead out of the root and verify that neither
 * naming them nor deleting a tree around them reaches what they point to.
 */
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "tests/platforms/simulator/simulation/psy_file_fixture.h"

namespace {

namespace fs = std::filesystem;

using PsyFileNames = PsyFileTest;

// The file made at the start is carried through the whole test, so the order matters: new becomes
// moved, and moved is removed at last.
TEST_F(PsyFileNames, CreateRemoveRename) {
  EXPECT_EQ(0, psyFileCreate("c:/new"));
  EXPECT_TRUE(fs::exists(host("new")));
  EXPECT_EQ(0u, fs::file_size(host("new")));
  EXPECT_EQ(PSY_FILE_ERR_EXISTS, psyFileCreate("c:/new"));
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileCreate("c:/nodir/new"));

  write_host(host("keep"), "keep");
  // An existing target is refused with the not-found code, not with the one for existing files
  // that psyFileCreate gives.
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileRename("c:/new", "c:/keep"));  // no overwrite
  EXPECT_EQ("keep", read_host(host("keep")));
  EXPECT_EQ(0, psyFileRename("c:/new", "c:/moved"));
  EXPECT_FALSE(fs::exists(host("new")));
  EXPECT_TRUE(fs::exists(host("moved")));
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileRename("c:/new", "c:/other"));
  // The source exists here; it is the target above the root that makes the call fail.
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileRename("c:/moved", "c:/../moved"));

  EXPECT_EQ(0, psyFileRemove("c:/moved"));
  EXPECT_FALSE(fs::exists(host("moved")));
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileRemove("c:/moved"));
}

// Tries to leave the root in two ways, by .. in the path and through links inside it, with each
// call that could create, open or delete something. The checks at the end show that the outside
// directory still has its file and gained nothing.
TEST_F(PsyFileNames, EscapesTouchNothingOutside) {
  write_host(outside_ / "secret", "s");
  fs::create_symlink(outside_, root_ / "out");
  fs::create_symlink(outside_ / "secret", root_ / "evil");
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileCreate("c:/../rootx/made"));
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileCreate("c:/out/made"));
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileRemove("c:/out/secret"));
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileMkDir("c:/out/dir"));
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileRmDir("c:/out", 1));
  // Mode w would empty the file behind the link, so the later comparison with "s" also proves that
  // this open was stopped before it truncated anything.
  EXPECT_EQ(0u, psyFileOpen("c:/evil", "w"));
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileErrnoGet());
  EXPECT_EQ(0u, psyFileOpen("c:/out/secret", "r"));
  EXPECT_EQ("s", read_host(outside_ / "secret"));
  EXPECT_FALSE(fs::exists(outside_ / "made"));
  EXPECT_FALSE(fs::exists(outside_ / "dir"));
}

// Each level is made inside the one before, down to five; a sixth is refused. A missing parent is
// not made on the way, so c:/x/y fails while c:/x is absent, and a name of 13 characters is too
// long for a directory as well.
TEST_F(PsyFileNames, MakeDirectoriesToTheFifthLevel) {
  const char* levels[] = {"c:/a", "c:/a/b", "c:/a/b/c", "c:/a/b/c/d", "c:/a/b/c/d/e"};
  for (const char* dir : levels) EXPECT_EQ(0, psyFileMkDir(dir)) << dir;
  EXPECT_TRUE(fs::is_directory(host("a/b/c/d/e")));
  EXPECT_EQ(PSY_FILE_ERR_TOO_DEEP, psyFileMkDir("c:/a/b/c/d/e/f"));
  EXPECT_FALSE(fs::exists(host("a/b/c/d/e/f")));
  EXPECT_EQ(PSY_FILE_ERR_EXISTS, psyFileMkDir("c:/a"));
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileMkDir("c:/x/y"));
  EXPECT_EQ(PSY_FILE_ERR_BAD_NAME, psyFileMkDir("c:/abcdefghijklm"));
}

// Removing a directory that isn't there counts as done, with or without recursion. One with
// contents needs the recursive flag; without it the call fails and the tree stays whole.
TEST_F(PsyFileNames, RemoveDirectories) {
  EXPECT_EQ(0, psyFileRmDir("c:/absent", 0));
  EXPECT_EQ(0, psyFileRmDir("c:/absent", 1));

  make_dirs("empty");
  // The slash at the end of the name is accepted.
  EXPECT_EQ(0, psyFileRmDir("c:/empty/", 0));
  EXPECT_FALSE(fs::exists(host("empty")));

  make_dirs("full/sub");
  write_host(host("full/sub/f"), "x");
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileRmDir("c:/full", 0));
  EXPECT_TRUE(fs::exists(host("full/sub/f")));
  EXPECT_EQ(0, psyFileRmDir("c:/full", PSY_FILE_RMDIR_RECURSIVE));
  EXPECT_FALSE(fs::exists(host("full")));
}

// Links inside the tree are to be deleted as links, not followed.
TEST_F(PsyFileNames, RecursiveRemovalLeavesLinkedTreesAlone) {
  make_dirs("victim/inner");
  write_host(outside_ / "secret", "s");
  write_host(host("keep"), "k");
  fs::create_symlink(outside_, root_ / "victim/out");
  fs::create_symlink(outside_ / "secret", root_ / "victim/inner/file");
  // This link leads back to the root that holds the tree itself; following it would delete keep as
  // well.
  fs::create_symlink(root_, root_ / "victim/up");
  EXPECT_EQ(0, psyFileRmDir("c:/victim", PSY_FILE_RMDIR_RECURSIVE));
  // Asks about the name itself without following it, so a leftover link would be noticed even if
  // its target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(host("victim"))));
  EXPECT_EQ("s", read_host(outside_ / "secret"));
  EXPECT_EQ("k", read_host(host("keep")));
}

// Fields with no value to give must be written as zeros.
TEST_F(PsyFileNames, Status) {
  write_host(host("f"), "12345");
  make_dirs("d");
  psyFileStat_t st;
  // Filled with a nonzero pattern first, so a zero found later was put there by the call and is
  // not just left over.
  std::memset(&st, 0xAA, sizeof st);
  ASSERT_EQ(0, psyFileStat("c:/f", &st));
  EXPECT_EQ(0u, st.stMode);
  EXPECT_EQ(5u, st.stSize);
  struct stat host_st {};
  ASSERT_EQ(0, ::stat(host("f").c_str(), &host_st));
  EXPECT_EQ(static_cast<uint32_t>(host_st.st_mtime), st.stMtime);
  EXPECT_EQ(0, st.stBlkSize);
  EXPECT_EQ(0, st.stBlocks);
  EXPECT_EQ(0u, st.accessRights);
  EXPECT_EQ(std::string(11, '\0'), std::string(st.password, 11));

  ASSERT_EQ(0, psyFileStat("c:/d/", &st));
  // A directory is told from a file by this field: 1 here, 0 for the file above.
  EXPECT_EQ(1u, st.stMode);
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileStat("c:/none", &st));
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileStat("c:/../root", &st));
}

}  // namespace
