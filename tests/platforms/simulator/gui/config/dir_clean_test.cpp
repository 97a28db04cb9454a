/*
 * Runs clean_dir() on small XML lists and DeleteEntry() on single names, inside the temporary
 * directory of the InTempDir fixture. A test writes the list and the entries it names, opens a
 * TraceLines, makes the call, then compares the return value, the messages and what is left on
 * disk. The TraceLines has to exist before the call whose messages it is to hold.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platforms/simulator/gui/dir_clean.h"
#include "tests/platforms/simulator/gui/config/trace_lines.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

using CleanList = InTempDir;

// An accepted list traces nothing, so cases with result 0 have no lines. The lines are compared
// whole and in order.
struct ListCase {
  const char* name;
  const char* list;
  int result;
  std::vector<std::string> traces;
};

TEST_F(CleanList, ResultsAndTraces) {
  // A refusal gives its exact reason first and the general line last. In the last case the column
  // is the end of the tag that does not fit: 10 characters of killlist, 20 of direntry and 11 of
  // the end tag make 41. A direntry without a value is passed over, while an empty value is
  // refused.
  const ListCase cases[] = {
      {"empty file", "", -1,
       {"XML error at line 1, column 0: Premature end of document.", "Failed to parse kill list file"}},
      {"empty list", "<killlist/>", 0, {}},
      {"wrong root", "<list><direntry value=\"a\"/></list>", -1,
       {"DirCleanXmlHandler: Unexpected root element: list", "Failed to parse kill list file"}},
      {"name attribute", "<killlist><direntry name=\"a\"/></killlist>", -1,
       {"DirCleanXmlHandler: Unexpected attribute: name", "Failed to parse kill list file"}},
      {"empty value", "<killlist><direntry value=\"\"/></killlist>", -1,
       {"DirCleanXmlHandler: Value is empty for direntry", "Failed to parse kill list file"}},
      {"missing entry, other elements", "<killlist><x/><direntry/><direntry value=\"none\"/></killlist>", 0, {}},
      {"not well-formed", "<killlist><direntry value=\"f\"></killlist>", -1,
       {"XML error at line 1, column 41: Opening and ending tag mismatch.", "Failed to parse kill list file"}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    write("killlist.xml", c.list);
    TraceLines trace;
    EXPECT_EQ(clean_dir("killlist.xml"), c.result);
    EXPECT_EQ(trace.take(), c.traces);
  }
}

TEST_F(CleanList, MissingListFileOrPath) {
  // The cast gives both items of the braced list one type; a bare nullptr beside a string would
  // not deduce.
  for (const char* path : {"common/killlist.xml", static_cast<const char*>(nullptr)}) {
    TraceLines trace;
    EXPECT_EQ(clean_dir(path), -1);
    EXPECT_EQ(trace.take(), std::vector<std::string>{"No kill list file found. Aborting dir cleaning"});
  }
}

TEST_F(CleanList, DirectoryAsListFails) {
  fs::create_directory("list.xml");
  TraceLines trace;
  EXPECT_EQ(clean_dir("list.xml"), -1);
  const auto lines = trace.take();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Failed to parse kill list file");
}

TEST_F(CleanList, DeletesFilesTreesAndLinksInOrderUntilAFailure) {
  touch("a.bin");
  fs::create_directories("cache/sub");
  touch("cache/sub/page");
  fs::create_directories("outside");
  touch("outside/kept");
  fs::create_directory_symlink(dir() / "outside", "link");
  touch("locked");
  // A file its owner may only read is refused, which is what stops this list halfway.
  fs::permissions("locked", fs::perms::owner_read);
  touch("after");
  write("killlist.xml",
        "<killlist><direntry value=\"a.bin\"/><direntry value=\"cache\"/><direntry value=\"link\"/>"
        "<direntry value=\"" + (dir() / "gone").string() + "\"/>"
        "<direntry value=\"locked\"/><direntry value=\"after\"/></killlist>");
  TraceLines trace;
  // Entries go in list order: a.bin, cache and link are deleted, the missing absolute path is no
  // failure, and locked ends the run before after is reached. Nothing deleted earlier comes back.
  EXPECT_EQ(clean_dir("killlist.xml"), -1);
  EXPECT_EQ(trace.take(), (std::vector<std::string>{"Can't remove locked file!",
                                                    "DirCleanXmlHandler: Can't delete entry locked",
                                                    "Failed to parse kill list file"}));
  EXPECT_FALSE(fs::exists("a.bin"));
  EXPECT_FALSE(fs::exists("cache"));
  EXPECT_FALSE(fs::exists(fs::symlink_status("link")));
  EXPECT_TRUE(fs::exists("outside/kept"));  // the link was not followed
  EXPECT_TRUE(fs::exists("after"));
}

TEST_F(CleanList, SecondListAfterTheFirstClosed) {
  touch("f");
  touch("g");
  // Between two lists nothing may be listed; the second list is one again.
  write("killlist.xml", "<killlist><killlist/><killlist><direntry value=\"f\"/></killlist></killlist>");
  // Closing an inner list puts the reader back to expecting a root, which is why the message below
  // calls a direntry there a root element.
  EXPECT_EQ(clean_dir("killlist.xml"), 0);
  EXPECT_FALSE(fs::exists("f"));
  write("killlist.xml", "<killlist><killlist/><direntry value=\"g\"/></killlist>");
  TraceLines trace;
  EXPECT_EQ(clean_dir("killlist.xml"), -1);
  EXPECT_EQ(trace.take(), (std::vector<std::string>{"DirCleanXmlHandler: Unexpected root element: direntry",
                                                    "Failed to parse kill list file"}));
  EXPECT_TRUE(fs::exists("g"));
}

TEST_F(CleanList, DeleteEntry) {
  EXPECT_TRUE(DeleteEntry("nothing"));
  touch("ro");
  fs::permissions("ro", fs::perms::owner_read);
  // One trace spans the three refusals below, so their order matters.
  TraceLines trace;
  EXPECT_FALSE(DeleteEntry("ro"));
  EXPECT_TRUE(fs::exists("ro"));
  ::mkfifo("pipe", 0600);
  EXPECT_FALSE(DeleteEntry("pipe"));
  // A read-only file deep in a tree fails the whole tree, and the message names only the top
  // entry.
  fs::create_directories("tree/ro");
  touch("tree/ro/f");
  fs::permissions("tree/ro/f", fs::perms::owner_read);
  EXPECT_FALSE(DeleteEntry("tree"));
  EXPECT_EQ(trace.take(), (std::vector<std::string>{"Can't remove ro file!", "Entry pipe is not symlink, file or dir",
                                                    "Can't remove tree directory!"}));
  fs::create_symlink("missing-target", "dangling");
  EXPECT_TRUE(DeleteEntry("dangling"));
  // exists() follows links and would report false for a dangling one still present;
  // symlink_status() looks at the link itself.
  EXPECT_FALSE(fs::exists(fs::symlink_status("dangling")));
}

}  // namespace
