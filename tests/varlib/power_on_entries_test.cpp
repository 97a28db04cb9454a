// What the store installs for the layers below it when it starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platforms/terminal/terminfo/terminfo.h"
#include "tests/varlib/varlib_fixture.h"
#include "utils/common/entry.h"

namespace {

bool missing(const char* name) {
  const std::vector<const char*> names = zuk::missing_entries();
  return std::any_of(names.begin(), names.end(), [name](const char* n) { return std::strcmp(n, name) == 0; });
}

class StoreEntries : public VarlibTest {};

// The store's entries for the layers below it, by the names power-on reports.
constexpr const char* kStoreEntries[] = {"terminfo_var_writer", "err_vars_reset", "err_description_writer",
                                         "var_text_reader"};

TEST_F(StoreEntries, LibraryCheckWritesTheTerminalVariablesOnceTheStoreRuns) {
  for (const char* name : kStoreEntries) EXPECT_FALSE(missing(name)) << name;
  // Declared by the terminal's own pages, as every terminal.* setting.
  ASSERT_EQ(0, declare_string(system_scope, "terminal.has_netlib", "N"));
  ASSERT_EQ(0, declare_string(system_scope, "terminal.has_ssllib", "N"));
  ASSERT_EQ(0, TermInfoCheckLibs());
  EXPECT_EQ("Y", read_string(system_scope, "terminal.has_netlib"));
  EXPECT_EQ("Y", read_string(system_scope, "terminal.has_ssllib"));
}

class StoreEntriesBeforeStart : public VarlibTest {
 protected:
  StoreEntriesBeforeStart() { start_store_ = false; }
};

TEST_F(StoreEntriesBeforeStart, LibraryCheckWritesNothingBeforeTheStoreRuns) {
  for (const char* name : kStoreEntries) EXPECT_TRUE(missing(name)) << name;  // a fault once power-on is over
  EXPECT_EQ(0, TermInfoCheckLibs());
  ASSERT_EQ(0, VarlibInit(0));
  EXPECT_EQ("<error", read_string(system_scope, "terminal.has_netlib").substr(0, 6));
  VarlibClose();
  for (const char* name : kStoreEntries) EXPECT_TRUE(missing(name)) << name;
}

}  // namespace
