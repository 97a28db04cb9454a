/*
 * Walks host directories through the find calls: the first call yields an entry and an id, the
 * next calls continue from that id, and closing ends its use. The tests cover a complete walk, two
 * walks side by side, and the paths and arguments that are refused. The fixture supplies a fresh
 * root directory that "c:/" stands for.
 */
#include <filesystem>
#include <set>
#include <string>

#include "tests/platforms/simulator/simulation/psy_file_fixture.h"

namespace {

using PsyFileFind = PsyFileTest;

TEST_F(PsyFileFind, WalksEveryEntryThenEnds) {
  make_dirs("dir/sub");
  write_host(host("dir/a.txt"), "a");
  write_host(host("dir/NoDot"), "b");
  char name[PSY_FILE_MAX_PATH + 1];
  uint32_t id = 0;
  ASSERT_EQ(0, psyFileFindFirst("c:/dir", name, &id));
  EXPECT_NE(0u, id);
  // A multiset catches an entry reported twice, and comparing it whole avoids relying on the
  // order, which the host's file system decides.
  std::multiset<std::string> seen{name};
  int16_t rc;
  while ((rc = psyFileFindNext(name, id)) == 0) seen.insert(name);
  EXPECT_EQ(PSY_FILE_ERR_NO_MORE_ENTRIES, rc);
  EXPECT_EQ((std::multiset<std::string>{".", "..", "a.txt", "NoDot", "sub"}), seen);
  // Reaching the end does not close the listing: it repeats the same answer until closed, and only
  // then is the id bad.
  EXPECT_EQ(PSY_FILE_ERR_NO_MORE_ENTRIES, psyFileFindNext(name, id));
  EXPECT_EQ(0, psyFileFindClose(id));
  EXPECT_EQ(PSY_FILE_ERR_BAD_FID, psyFileFindNext(name, id));
}

TEST_F(PsyFileFind, TwoListingsAtOnce) {
  make_dirs("d1");
  make_dirs("d2");
  char name[PSY_FILE_MAX_PATH + 1];
  uint32_t id1 = 0;
  uint32_t id2 = 0;
  ASSERT_EQ(0, psyFileFindFirst("c:/d1", name, &id1));
  ASSERT_EQ(0, psyFileFindFirst("c:/d2", name, &id2));
  EXPECT_NE(id1, id2);
  // An empty directory still holds "." and "..": the first call took one, this takes the other.
  // Running the first listing to its end must not move the second.
  EXPECT_EQ(0, psyFileFindNext(name, id1));
  EXPECT_EQ(PSY_FILE_ERR_NO_MORE_ENTRIES, psyFileFindNext(name, id1));
  EXPECT_EQ(0, psyFileFindNext(name, id2));
  psyFileFindClose(id1);
  psyFileFindClose(id2);
}

TEST_F(PsyFileFind, Refusals) {
  char name[PSY_FILE_MAX_PATH + 1];
  uint32_t id = 0;
  EXPECT_EQ(ERR_INVALID_PARAMETER, psyFileFindFirst(nullptr, name, &id));
  EXPECT_EQ(ERR_INVALID_PARAMETER, psyFileFindFirst("c:/", nullptr, &id));
  EXPECT_EQ(ERR_INVALID_PARAMETER, psyFileFindFirst("c:/", name, nullptr));
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileFindFirst("c:/absent", name, &id));
  // Climbing above the root is answered as if the directory did not exist.
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileFindFirst("c:/..", name, &id));
  // A plain file exists but cannot be listed, and gets the same answer as a missing path.
  write_host(host("file"), "x");
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileFindFirst("c:/file", name, &id));
}

}  // namespace
