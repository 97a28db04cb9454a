// A service's configuration files: their names, and the move of a temporary
// table over the final one.
#include <gtest/gtest.h>

#include "platforms/terminal/filemngt/file_op_cut.h"
#include "tests/browser/cfgm/cfgm_fixture.h"

namespace {

using ConfigFiles = CfgmTest;

// The path is "c:/cfgm/c", the id and the file's name: 9 characters and 3 around the id. An id of
// 79 gives 91 characters and one of 77 gives 89, and the two are refused with different codes.
TEST_F(ConfigFiles, NamesAreTheServiceIdAndTheFileInTheConfigurationStorage) {
  char out[CFGM_PATH_SIZE];
  ASSERT_EQ(0, cfgm_file_name("mib", "0001", out, sizeof out));
  EXPECT_STREQ("c:/cfgm/c0001mib", out);
  ASSERT_EQ(0, cfgm_file_name("mb", nullptr, out, sizeof out));  // the active service's
  EXPECT_STREQ("c:/cfgm/cSYSTmb", out);
  EXPECT_EQ(-32118, cfgm_file_name("mib", std::string(79, 'A').c_str(), out, sizeof out));
  EXPECT_EQ(-34505, cfgm_file_name("mib", std::string(77, 'A').c_str(), out, sizeof out));
  // With no current service a null id has nothing to fall back on.
  service_set_current_id(nullptr);
  EXPECT_EQ(-32118, cfgm_file_name("mib", nullptr, out, sizeof out));
}

TEST_F(ConfigFiles, AMissingTemporaryFileKeepsTheFinalOne) {
  put("c:/cfgm/cSYSTmib", bytes("'old'"));
  EXPECT_EQ(-32106, update_config_file("mit", "mib"));
  EXPECT_EQ(bytes("'old'"), file("c:/cfgm/cSYSTmib"));
  put("c:/cfgm/cSYSTmit", bytes("'new'"));
  // A leftover from an earlier replace; it must neither stop this one nor survive it.
  put("c:/cfgm/cSYSTmibtmp", bytes("'stale'"));
  ASSERT_EQ(0, update_config_file("mit", "mib"));
  EXPECT_EQ(bytes("'new'"), file("c:/cfgm/cSYSTmib"));
  EXPECT_FALSE(exists("c:/cfgm/cSYSTmit"));
  EXPECT_FALSE(exists("c:/cfgm/cSYSTmibtmp"));
}

// Cuts the replace after 0, 1, 2 and more file changes until one run ends uncut.
TEST_F(ConfigFiles, APowerCutInAReplaceLeavesTheOldOrTheNewFileWhole) {
  bool cut = true;
  for (int n = 0; cut; ++n) {
    zuk::terminal::fileop_cut_clear();
    put("c:/cfgm/cSYSTmib", bytes("'old table'"));
    // Without this a backup from the round before could be restored in place of this round's
    // table.
    std::filesystem::remove(host("c:/cfgm/cSYSTmibbak"));
    put("c:/cfgm/cSYSTmit", bytes("'new table'"));
    zuk::terminal::fileop_cut_after(n);
    (void)update_config_file("mit", "mib");
    cut = zuk::terminal::fileop_cut_happened();
    zuk::terminal::fileop_cut_clear();
    // Read as a reader would, since after a cut the table may have to come back from its backup.
    const Bytes found = read_table("c:/cfgm/cSYSTmib");
    EXPECT_TRUE(found == bytes("'old table'") || found == bytes("'new table'")) << n;
    // Only a run without a cut has to end with the new table.
    if (!cut) {
      EXPECT_EQ(bytes("'new table'"), found);
    }
  }
}

// With size 0 neither the 0 in first place nor the null data is an error; a single byte for the
// same 0 gives -32105.
TEST_F(ConfigFiles, WritesOfNothingWriteNothing) {
  EXPECT_EQ(0, write_config_file(0, nullptr, 0));
  EXPECT_EQ(-32105, write_config_file(0, "x", 1));
}

}  // namespace
