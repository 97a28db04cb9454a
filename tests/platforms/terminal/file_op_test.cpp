/*
 * Checks how the terminal's file wrapper builds paths, reports errors and behaves when writes are
 * cut short. The first two tests only compare path strings; the others work on files, using c:/
 * names for the wrapper and host() for the same files seen from outside. The last three arm a
 * fault that lets a given number of calls through before it strikes. That fault outlives the call
 * it hits, so fileop_cut_clear has to run before files can be changed normally again.
 */
#include "platforms/terminal/filemngt/file_op.h"

#include <string>

#include "tests/platforms/terminal/terminal_file_fixture.h"

namespace {

using zuk::terminal::fileop_cut_after;
using zuk::terminal::fileop_cut_clear;

// The room is what FileOpFileName is told, not the real buffer size, so it must stay within the
// 200 bytes of path. The result code leaves through rc, and the zeroed buffer reads as an empty
// string if nothing is written.
std::string name_of(storage_type type, const char* name, int room, int* rc) {
  char path[200] = {};
  *rc = FileOpFileName(type, name, path, room);
  return path;
}

TEST(FileOpFileName, BuildsPathsInTheKindsDirectories) {
  struct Case {
    storage_type type;
    const char* name;
    const char* path;
  };
  // ST_CFGM puts a "c" before the name, so "mib" becomes "cmib", but an empty name gets neither
  // that letter nor a slash. ST_TRACELOG and ST_MAIN have no directory of their own, so an empty
  // name leaves just "c:".
  const Case cases[] = {
      {ST_EMB_APP, "embedded.tml", "c:/emb/embedded.tml"},
      {ST_PARSER, "p", "c:/parser/p"},
      {ST_HTTP_CACHE, "cache.bin", "c:/http/cache.bin"},
      {ST_IMAGES, "i", "c:/images/i"},
      {ST_FONTS, "helvR10", "c:/font/helvR10"},
      {ST_LOGS, "l", "c:/log/l"},
      {ST_VARLIB, "vSYST", "c:/varlib/vSYST"},
      {ST_CFGM, "mib", "c:/cfgm/cmib"},
      {ST_TRANS, "t", "c:/trans/t"},
      {ST_TRACELOG, "tracelog", "c:/tracelog"},
      {ST_MAIN, "x", "c:/x"},
      {ST_CFGM, "", "c:/cfgm"},
      {ST_TRACELOG, "", "c:"},
      {ST_MAIN, "", "c:"},
  };
  for (const Case& c : cases) {
    int rc = -1;
    EXPECT_EQ(c.path, name_of(c.type, c.name, 81, &rc)) << c.type << " " << c.name;
    EXPECT_EQ(0, rc);
  }
  char dir[81] = {};
  EXPECT_EQ(0, FileOpDirPath(ST_IMAGES, dir, sizeof dir));
  EXPECT_STREQ("c:/images", dir);
  EXPECT_EQ(0, FileOpDirPath(ST_MAIN, dir, sizeof dir));
  EXPECT_STREQ("c:", dir);
}

TEST(FileOpFileName, RoomAndNameLimits) {
  int rc = 0;
  // c:/cfgm/cmib is 12 characters: it needs 13 bytes.
  EXPECT_EQ("c:/cfgm/cmib", name_of(ST_CFGM, "mib", 13, &rc));
  EXPECT_EQ(0, rc);
  // One byte less leaves no place for the terminating zero.
  name_of(ST_CFGM, "mib", 12, &rc);
  EXPECT_EQ(FILEOP_ERR_MAX_PATH_LENGTH, rc);

  // "c:" "/" and the name: 80 characters pass, 81 fail even with room to spare.
  const std::string longest(77, 'n');
  EXPECT_EQ("c:/" + longest, name_of(ST_MAIN, longest.c_str(), 200, &rc));
  EXPECT_EQ(0, rc);
  const std::string too_long(78, 'n');
  name_of(ST_MAIN, too_long.c_str(), 200, &rc);
  EXPECT_EQ(FILEOP_ERR_NAME_TOO_LONG, rc);
  // The room is checked first.
  name_of(ST_MAIN, too_long.c_str(), 10, &rc);
  EXPECT_EQ(FILEOP_ERR_MAX_PATH_LENGTH, rc);
  // The variable store's 81-byte paths hold the longest name.
  const std::string varlib_name(80 - 10, 'v');
  // "c:/varlib/" takes 10 characters and the name 70; the terminator fills the 81st byte.
  name_of(ST_VARLIB, varlib_name.c_str(), 81, &rc);
  EXPECT_EQ(0, rc);
}

using FileOp = TerminalFileTest;

TEST_F(FileOp, PlatformErrorsMapToTheWrapperCodes) {
  write_host(host("f"), "x");
  EXPECT_EQ(FILEOP_ERR_FILE_EXISTS, FileOpFileCreate("c:/f"));          // -4216
  EXPECT_EQ(FILEOP_ERR_PATH_NOT_FOUND, FileOpFileRemove("c:/absent"));  // -4202
  EXPECT_EQ(FILEOP_ERR_PATH_NOT_FOUND, FileOpFileRename("c:/absent", "c:/g"));
  EXPECT_EQ(0, FileOpFileMkDir("c:/d"));
  EXPECT_EQ(FILEOP_ERR_FILE_EXISTS, FileOpFileMkDir("c:/d"));

  char found[260] = {};
  uint32_t search = 0;
  ASSERT_EQ(0, FileOpFileFindFirst("c:/d", found, &search));
  int rc = 0;
  // Runs the search to its end; the code that stopped it is checked afterwards, so that a
  // different failure is not taken for the end.
  while ((rc = FileOpFileFindNext(found, search)) == 0) {
  }
  EXPECT_EQ(FILEOP_ERR_PATH_NOT_FOUND, rc);  // -4220: no more entries
  EXPECT_EQ(0, FileOpFileFindClose(search));

  uint16_t length = 4;
  char buffer[4];
  EXPECT_EQ(FILEOP_ERR_FAILED, FileOpFileRead(77, buffer, &length));  // any other failure
}

TEST_F(FileOp, OpenGivesTheHandleOrZeroWithItsReason) {
  EXPECT_EQ(0u, FileOpFileOpen("c:/absent", "r"));
  // The open can only return 0 on failure, so the reason has to be fetched separately, before
  // another call.
  EXPECT_EQ(FILEOP_ERR_PATH_NOT_FOUND, FileOpFileErrnoGet());
  const uint32_t fid = FileOpFileOpen("c:/f", "w");
  ASSERT_NE(0u, fid);
  EXPECT_EQ(0, FileOpFileWrite(fid, "0123456789", 10));
  EXPECT_EQ(0, FileOpFileWrite32(fid, "ab", 2));
  EXPECT_EQ(0, FileOpFileClose(fid));
  EXPECT_EQ("0123456789ab", read_host(host("f")));
  EXPECT_EQ(1, FileOpFileExist("c:/f"));
  EXPECT_EQ(0, FileOpFileExist("c:/absent"));
}

TEST_F(FileOp, SeekOriginsAndSizeChange) {
  write_host(host("f"), "0123456789");
  const uint32_t fid = FileOpFileOpen("c:/f", "r+");
  ASSERT_NE(0u, fid);
  // A seek returns the new position: 10 - 3 = 7 here, then 7 + 1 = 8.
  EXPECT_EQ(7, FileOpFileSeek(fid, -3, 3));  // from the end
  EXPECT_EQ(8, FileOpFileSeek(fid, 1, 2));   // from the current position
  EXPECT_EQ(2, FileOpFileSeek(fid, 2, 1));   // from the start
  EXPECT_EQ(4, FileOpFileSeek(fid, 4, 9));   // any other origin: the start
  // Position 20 lies past the end of the 10-byte file and is refused.
  EXPECT_EQ(FILEOP_ERR_FAILED, FileOpFileSeek(fid, 20, 1));
  char buffer[8] = {};
  // Asks for 3 of the 8 bytes; the zeroed rest of the buffer terminates the text compared below.
  uint32_t length = 3;
  EXPECT_EQ(0, FileOpFileSeek(fid, 0, 1));
  EXPECT_EQ(0, FileOpFileRead32(fid, buffer, &length));
  EXPECT_EQ(3u, length);
  EXPECT_STREQ("012", buffer);
  EXPECT_EQ(0, FileOpFileChSize(fid, 4));
  // Seeking to the end returns the size, which shows that the file was shortened to 4 bytes.
  EXPECT_EQ(4, FileOpFileSeek(fid, 0, 3));
  FileOpFileClose(fid);
}

TEST_F(FileOp, RemovingADirectoryTakesItsContents) {
  make_dirs("d/e");
  write_host(host("d/e/f"), "x");
  // The file sits two levels down, so the removal has to descend through a directory that is not
  // empty.
  EXPECT_EQ(0, FileOpFileRmDir("c:/d"));
  EXPECT_FALSE(std::filesystem::exists(host("d")));
}

TEST_F(FileOp, ACutTearsTheWriteAndRefusesEveryChangeAfterIt) {
  const uint32_t fid = FileOpFileOpen("c:/f", "w");
  ASSERT_NE(0u, fid);
  // Armed after the open, so the count starts with the writes: the first passes and the second is
  // torn.
  fileop_cut_after(1);
  EXPECT_EQ(0, FileOpFileWrite(fid, "abcd", 4));
  EXPECT_EQ(FILEOP_ERR_FAILED, FileOpFileWrite(fid, "efgh", 4));  // torn
  EXPECT_EQ(FILEOP_ERR_FAILED, FileOpFileWrite(fid, "ijkl", 4));
  EXPECT_EQ(FILEOP_ERR_FAILED, FileOpFileRemove("c:/f"));
  EXPECT_EQ(0u, FileOpFileOpen("c:/g", "w"));
  EXPECT_EQ(FILEOP_ERR_FAILED, FileOpFileErrnoGet());
  EXPECT_TRUE(zuk::terminal::fileop_cut_happened());
  FileOpFileClose(fid);
  // "abcd" from the write let through, then "ef", the half of the torn write that is kept by
  // default; "ijkl" left nothing.
  EXPECT_EQ("abcdef", read_host(host("f")));
  EXPECT_FALSE(std::filesystem::exists(host("g")));

  fileop_cut_clear();  // power back
  EXPECT_EQ(0, FileOpFileRemove("c:/f"));
}

// Refused calls do nothing, and only as many as asked fail.
TEST_F(FileOp, RefusedCallsFailAsManyAsAskedThenWork) {
  for (const int calls : {1, 2}) {
    // Mode "w" empties the file, so the second pass does not see the text of the first.
    const uint32_t fid = FileOpFileOpen("c:/f", "w");
    ASSERT_NE(0u, fid);
    // One write passes, then the given number fail. With 1, only "cd" is lost and the file holds
    // "abefgh"; with 2, "ef" is lost too, leaving "abgh".
    zuk::terminal::fileop_fail_after(1, calls);
    EXPECT_EQ(0, FileOpFileWrite(fid, "ab", 2));
    EXPECT_EQ(FILEOP_ERR_FAILED, FileOpFileWrite(fid, "cd", 2)) << calls;
    EXPECT_EQ(calls == 1 ? 0 : FILEOP_ERR_FAILED, FileOpFileWrite(fid, "ef", 2)) << calls;
    EXPECT_EQ(0, FileOpFileWrite(fid, "gh", 2)) << calls;
    FileOpFileClose(fid);
    EXPECT_EQ(calls == 1 ? "abefgh" : "abgh", read_host(host("f")));
    fileop_cut_clear();
  }
}

// The cut write may put any number of its bytes on disk: none, some, all.
TEST_F(FileOp, ACutCanTearAWriteAfterAnyNumberOfBytes) {
  // kept counts the bytes of the second write, "efgh", that reach the disk after "abcd": 3 gives
  // "abcdefg". A count above the write's length, such as 9, stops at the whole write, and
  // kTearHalf keeps 2 of the 4.
  const struct {
    int kept;
    const char* on_disk;
  } cases[] = {{0, "abcd"},     {1, "abcde"},    {3, "abcdefg"},
               {4, "abcdefgh"}, {9, "abcdefgh"}, {zuk::terminal::kTearHalf, "abcdef"}};
  for (const auto& c : cases) {
    const uint32_t fid = FileOpFileOpen("c:/f", "w");
    ASSERT_NE(0u, fid);
    fileop_cut_after(1, c.kept);
    EXPECT_EQ(0, FileOpFileWrite32(fid, "abcd", 4));
    // The write reports failure even when all 4 bytes were stored, so the code alone does not tell
    // how much is on disk.
    EXPECT_EQ(FILEOP_ERR_FAILED, FileOpFileWrite32(fid, "efgh", 4)) << c.kept;
    FileOpFileClose(fid);
    EXPECT_EQ(c.on_disk, read_host(host("f"))) << c.kept;
    // Without this the next case could not open its file for writing.
    fileop_cut_clear();
  }
}

}  // namespace
