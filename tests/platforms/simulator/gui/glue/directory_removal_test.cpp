/*
 * These tests run qt_rmdir on small trees built in a temporary directory and check both its result
 * and what is left on disk. Some paths are relative, so the fixture's directory has to be the
 * current one while a test runs.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"

namespace {

namespace fs = std::filesystem;

using QtRmdir = InTempDir;

TEST_F(QtRmdir, AloneOnlyWhenEmpty) {
  fs::create_directory("empty");
  fs::create_directory("full");
  touch("full/file");
  EXPECT_TRUE(qt_rmdir("empty", false));
  EXPECT_FALSE(fs::exists("empty"));
  EXPECT_FALSE(qt_rmdir("full", false));
  EXPECT_TRUE(fs::exists("full/file"));
}

TEST_F(QtRmdir, RecursiveRemovesTheWholeTreeWithHiddenEntries) {
  fs::create_directories("tree/a/b");
  touch("tree/.hidden");
  touch("tree/a/file");
  touch("tree/a/b/.deep");
  fs::create_directory("tree/.config");
  EXPECT_TRUE(qt_rmdir((dir() / "tree").c_str(), true));
  EXPECT_FALSE(fs::exists("tree"));
}

TEST_F(QtRmdir, ReadOnlyFileStopsTheRemoval) {
  fs::create_directories("tree/sub");
  touch("tree/sub/locked");
  // On POSIX, unlinking a file needs write permission on its directory, not on the file itself, so
  // the system alone would allow this removal. The refusal has to come from the code under test.
  fs::permissions("tree/sub/locked", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(qt_rmdir((dir() / "tree").c_str(), true));
  EXPECT_TRUE(fs::exists("tree/sub/locked"));
}

TEST_F(QtRmdir, LinksAreRemovedNotFollowed) {
  fs::create_directory("outside");
  touch("outside/keep");
  fs::create_directory("tree");
  // The targets are absolute because a relative link target is resolved from the folder that holds
  // the link: "outside" would mean "tree/outside" here.
  fs::create_directory_symlink(dir() / "outside", "tree/link");
  fs::create_symlink(dir() / "missing", "tree/dangling");
  EXPECT_TRUE(qt_rmdir((dir() / "tree").c_str(), true));
  EXPECT_FALSE(fs::exists("tree"));
  EXPECT_TRUE(fs::exists("outside/keep"));
}

}  // namespace
