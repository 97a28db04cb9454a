/*
 * Exercises the psyFile calls that open, read, write, seek, resize and close files by comparing
 * their results with what the host file system holds. Each test names a file by its drive path,
 * such as c:/f, and looks at the same file directly through host(), read_host() and write_host(),
 * so what a handle reports and what is on disk are checked apart. Some tests also look into
 * psy_file_state(), which holds the open streams, the table of open files and a stream kept after
 * an append. Lengths given to the read calls go in as the buffer size and come back as the bytes
 * read, so the tests set them again before reading on.
 */
#include <fcntl.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platforms/simulator/simulation/psy_file_fixture.h"

namespace {

using zuk::sim::psy_file_state;

using PsyFileIo = PsyFileTest;

// The host file is read while the handle is still open, so data left in a stream buffer would show
// up as a missing tail. The seek to 2 then goes back over data written through the same handle: 8
// bytes less the first 2 leave the 6 read into a larger buffer.
TEST_F(PsyFileIo, WriteIsOnDiskBeforeCloseAndReadsBack) {
  uint32_t fid = psyFileOpen("c:/data.bin", "w+");
  ASSERT_NE(0u, fid);
  ASSERT_EQ(0, psyFileWrite(fid, "abcd", 4));
  EXPECT_EQ("abcd", read_host(host("data.bin")));
  ASSERT_EQ(0, psyFileWrite32(fid, "efgh", 4));
  EXPECT_EQ("abcdefgh", read_host(host("data.bin")));

  ASSERT_EQ(2, psyFileSeek(fid, 2, PSY_FILE_SEEK_SET));
  char buf[16] = {};
  // Goes in as the room in the buffer and comes back as the count read, here 16 in and 6 out.
  uint16_t len = sizeof buf;
  ASSERT_EQ(0, psyFileRead(fid, buf, &len));
  EXPECT_EQ(6, len);
  EXPECT_EQ(0, std::memcmp(buf, "cdefgh", 6));
  EXPECT_EQ(0, psyFileClose(fid));
}

// Both write calls, with the 16-bit and the 32-bit length, have to reach the disk in each of the
// five modes, for a large block as well as for a few bytes.
TEST_F(PsyFileIo, EveryWritingModePutsEachWriteOnDisk) {
  for (const char* mode : {"w", "a", "w+", "a+", "r+"}) {
    SCOPED_TRACE(mode);
    // An empty file is put there before each round: r+ needs a file that exists, and the append
    // modes would otherwise add to what the round before left.
    write_host(host("f"), "");
    const uint32_t fid = psyFileOpen("c:/f", mode);
    ASSERT_NE(0u, fid);
    const std::string big(10000, 'b');
    ASSERT_EQ(0, psyFileWrite32(fid, big.data(), static_cast<uint32_t>(big.size())));
    EXPECT_EQ(big, read_host(host("f")));
    ASSERT_EQ(0, psyFileWrite(fid, "end", 3));
    EXPECT_EQ(big + "end", read_host(host("f")));
    // 10000 bytes plus the 3 of "end"; the seek to the end must count what was just written.
    EXPECT_EQ(10003, psyFileSeek(fid, 0, PSY_FILE_SEEK_END));
    psyFileClose(fid);
  }
}

// Two handles on one file must agree although the reader holds data read ahead. The writer turns
// the contents into 0123xy6789ab, so 8 bytes from offset 3 are 3xy6789a. A seek that merely moved
// inside the reader's old buffer would give 3456789 and miss both changes.
TEST_F(PsyFileIo, SeekSeesWhatAnotherHandleWrote) {
  write_host(host("f"), "0123456789");
  const uint32_t reader = psyFileOpen("c:/f", "r");
  const uint32_t writer = psyFileOpen("c:/f", "r+");
  ASSERT_NE(0u, reader);
  ASSERT_NE(0u, writer);
  char buf[8] = {};
  uint16_t len = 2;
  ASSERT_EQ(0, psyFileRead(reader, buf, &len));  // the whole file is read ahead
  ASSERT_EQ(4, psyFileSeek(writer, 4, PSY_FILE_SEEK_SET));
  ASSERT_EQ(0, psyFileWrite(writer, "xy", 2));
  ASSERT_EQ(10, psyFileSeek(writer, 0, PSY_FILE_SEEK_END));
  ASSERT_EQ(0, psyFileWrite(writer, "ab", 2));

  ASSERT_EQ(3, psyFileSeek(reader, 3, PSY_FILE_SEEK_SET));  // inside what was read ahead
  len = 8;
  ASSERT_EQ(0, psyFileRead(reader, buf, &len));
  EXPECT_EQ(8, len);
  EXPECT_EQ(0, std::memcmp(buf, "3xy6789a", 8));
  // The end is 12 by now, though the file had 10 bytes when the reader opened it.
  EXPECT_EQ(12, psyFileSeek(reader, 0, PSY_FILE_SEEK_END));
  psyFileClose(writer);
  psyFileClose(reader);
}

// Appending again to a file just appended to (the trace, the logs) may take
// the stream kept from the last time: it must act as a fresh open would.
TEST_F(PsyFileIo, AppendingAgainActsAsAFreshOpen) {
  // Opens, writes and closes in one go, so that each call after the first may meet the stream kept
  // by the one before. It uses EXPECT, not ASSERT, and so runs on to the close even when the write
  // fails.
  const auto append = [](const char* text) {
    const uint32_t fid = psyFileOpen("c:/log", "a");
    EXPECT_NE(0u, fid);
    EXPECT_EQ(0, psyFileWrite(fid, text, static_cast<uint16_t>(std::strlen(text))));
    EXPECT_EQ(0, psyFileClose(fid));
  };
  append("a");
  append("b");
  append("c");
  EXPECT_EQ("abc", read_host(host("log")));

  std::ofstream(host("log"), std::ios::binary | std::ios::app) << "12";  // grown behind its back
  uint32_t fid = psyFileOpen("c:/log", "a");
  ASSERT_NE(0u, fid);
  // The position is at the end right after opening, before anything is written: 3 bytes from the
  // appends and 2 added from outside. A kept stream that trusted its old position would say 3.
  EXPECT_EQ(5, psyFileSeek(fid, 0, PSY_FILE_SEEK_CUR));
  ASSERT_EQ(0, psyFileWrite(fid, "d", 1));
  ASSERT_EQ(0, psyFileClose(fid));
  EXPECT_EQ("abc12d", read_host(host("log")));

  // After a removal the kept stream would still refer to the deleted file, and an append through
  // it would be lost. The next append has to create the name again.
  ASSERT_EQ(0, psyFileRemove("c:/log"));
  append("e");  // a new file
  EXPECT_EQ("e", read_host(host("log")));
  // Here the name exists again but belongs to another file, so finding the name on disk is not
  // enough to reuse the stream.
  std::filesystem::remove(host("log"));
  write_host(host("log"), "new");  // replaced from outside
  append("f");
  EXPECT_EQ("newf", read_host(host("log")));
  // A rename leaves the old file alive under another name. Reusing the stream would put the "g"
  // into c:/old instead of a new c:/log.
  ASSERT_EQ(0, psyFileRename("c:/log", "c:/old"));
  append("g");
  EXPECT_EQ("g", read_host(host("log")));
  EXPECT_EQ("newf", read_host(host("old")));

  fid = psyFileOpen("c:/log", "a");
  ASSERT_NE(0u, fid);
  EXPECT_EQ(1, psy_file_state().open_count);  // counted as any open file
  // Cutting the file to nothing through an append handle must also move the write position, so
  // that "h" becomes the whole contents.
  ASSERT_EQ(0, psyFileChSize(fid, 0));
  ASSERT_EQ(0, psyFileWrite(fid, "h", 1));
  ASSERT_EQ(0, psyFileClose(fid));
  EXPECT_EQ("h", read_host(host("log")));
  EXPECT_EQ(0, psy_file_state().open_count);
}

// A program that replaces this one (a restart) inherits none of them, the
// stream kept after an append was closed included.
TEST_F(PsyFileIo, StreamsAreClosedOnExec) {
  const auto close_on_exec = [](std::FILE* f) {
    // A failed call returns -1, which has every bit set, so the sign is tested before the flag;
    // otherwise a bad descriptor would pass as close-on-exec.
    const int flags = fcntl(fileno(f), F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
  };
  write_host(host("f"), "x");
  for (const char* mode : {"r", "w", "a", "r+", "w+", "a+"}) {
    SCOPED_TRACE(mode);
    const uint32_t fid = psyFileOpen("c:/f", mode);
    ASSERT_NE(0u, fid);
    EXPECT_TRUE(close_on_exec(psy_file_state().files.find(fid)->stream.get()));
    ASSERT_EQ(0, psyFileClose(fid));
  }
  // The loop has closed its files, yet this stream is still open on the host, which is why it
  // needs the flag as much as those in the table.
  ASSERT_NE(nullptr, psy_file_state().kept.stream);  // from the last "a"
  EXPECT_TRUE(close_on_exec(psy_file_state().kept.stream.get()));
}

// Reading 4 bytes may pull more of the file into the buffer, but the write must start at 4, the
// position the caller has reached, not where the read-ahead stopped.
TEST_F(PsyFileIo, WriteAfterReadLandsAtTheReadPosition) {
  write_host(host("f"), "0123456789");
  uint32_t fid = psyFileOpen("c:/f", "r+");
  ASSERT_NE(0u, fid);
  char buf[4];
  uint16_t len = 4;
  ASSERT_EQ(0, psyFileRead(fid, buf, &len));
  ASSERT_EQ(0, psyFileWrite(fid, "xy", 2));
  EXPECT_EQ("0123xy6789", read_host(host("f")));
  psyFileClose(fid);
}

// A read that gets some bytes succeeds with the shorter count; one that gets none fails. The two
// read calls differ in what they then do to the length: the 16-bit one leaves it alone, the 32-bit
// one sets it to 0.
TEST_F(PsyFileIo, ReadAtEnd) {
  write_host(host("f"), "abc");
  uint32_t fid = psyFileOpen("c:/f", "r");
  ASSERT_NE(0u, fid);
  char buf[8];
  uint16_t len = 8;
  ASSERT_EQ(0, psyFileRead(fid, buf, &len));
  EXPECT_EQ(3, len);
  len = 8;
  EXPECT_EQ(PSY_FILE_ERR_BAD_FID, psyFileRead(fid, buf, &len));
  EXPECT_EQ(8, len);  // left as it was
  uint32_t len32 = 8;
  EXPECT_EQ(PSY_FILE_ERR_BAD_FID, psyFileRead32(fid, buf, &len32));
  EXPECT_EQ(0u, len32);
  psyFileClose(fid);
}

TEST_F(PsyFileIo, SeekTable) {
  write_host(host("f"), "0123456789");
  uint32_t fid = psyFileOpen("c:/f", "r");
  ASSERT_NE(0u, fid);
  // One seek from position 4, with the value it returns and the place it leaves the handle.
  struct Case {
    int32_t offset;
    uint16_t origin;
    int32_t result;
    int32_t after;  // position afterwards; every case starts at 4
  };
  // A refused seek doesn't keep the old position but leaves the handle at the end, 10. From 4, an
  // offset of -4 reaches 0 and is accepted, while -5 would be -1 and is refused. Landing exactly
  // on the end is allowed, one byte past it is not.
  const Case cases[] = {
      {0, PSY_FILE_SEEK_END, 10, 10},
      {3, PSY_FILE_SEEK_SET, 3, 3},
      {2, PSY_FILE_SEEK_CUR, 6, 6},
      {-4, PSY_FILE_SEEK_CUR, 0, 0},
      {-5, PSY_FILE_SEEK_CUR, PSY_FILE_ERR_OUT_OF_RANGE, 10},
      {-4, PSY_FILE_SEEK_END, 6, 6},
      {1, PSY_FILE_SEEK_END, PSY_FILE_ERR_OUT_OF_RANGE, 10},  // past the end
      {11, PSY_FILE_SEEK_SET, PSY_FILE_ERR_OUT_OF_RANGE, 10},
      {-1, PSY_FILE_SEEK_SET, PSY_FILE_ERR_OUT_OF_RANGE, 10},
      {0, 3, PSY_FILE_ERR_BAD_ORIGIN, 10},
      {10, PSY_FILE_SEEK_SET, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
    // Starting again from 4 keeps a refused case, which ends at 10, from shifting the one after
    // it.
    ASSERT_EQ(4, psyFileSeek(fid, 4, PSY_FILE_SEEK_SET));
    EXPECT_EQ(c.result, psyFileSeek(fid, c.offset, c.origin));
    EXPECT_EQ(c.after, psyFileSeek(fid, 0, PSY_FILE_SEEK_CUR));
  }
  psyFileClose(fid);
}

// Covers the 0 that a failed open returns, an identifier that was valid until its close, and the
// largest value. Each call must refuse all three with the same code, so a closed identifier can't
// be used by mistake.
TEST_F(PsyFileIo, UnknownIdentifiers) {
  write_host(host("f"), "abc");
  uint32_t fid = psyFileOpen("c:/f", "r");
  ASSERT_NE(0u, fid);
  ASSERT_EQ(0, psyFileClose(fid));
  char buf[4];
  uint16_t len = 4;
  uint32_t len32 = 4;
  for (uint32_t id : {0u, fid, 0xFFFFFFFFu}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(PSY_FILE_ERR_BAD_FID, psyFileClose(id));
    EXPECT_EQ(PSY_FILE_ERR_BAD_FID, psyFileRead(id, buf, &len));
    EXPECT_EQ(PSY_FILE_ERR_BAD_FID, psyFileRead32(id, buf, &len32));
    EXPECT_EQ(PSY_FILE_ERR_BAD_FID, psyFileWrite(id, buf, 1));
    EXPECT_EQ(PSY_FILE_ERR_BAD_FID, psyFileSeek(id, 0, PSY_FILE_SEEK_SET));
    EXPECT_EQ(PSY_FILE_ERR_BAD_FID, psyFileChSize(id, 0));
  }
}

// The open succeeds and the write is what fails. A write that can't put out its bytes is reported
// as a full disk, whatever the reason, and the file stays as it was.
TEST_F(PsyFileIo, ShortWriteOnReadOnlyStream) {
  write_host(host("f"), "abc");
  uint32_t fid = psyFileOpen("c:/f", "r");
  ASSERT_NE(0u, fid);
  EXPECT_EQ(PSY_FILE_ERR_DISK_FULL, psyFileWrite(fid, "x", 1));
  EXPECT_EQ("abc", read_host(host("f")));
  psyFileClose(fid);
}

// A b is added at the end when the mode has none, so r+ becomes r+b, and a mode that has one, such
// as wb+, is kept as given. Closing in each round frees slot 0 for the next, which is why the
// table is read at index 0.
TEST_F(PsyFileIo, ModeIsAlwaysBinary) {
  write_host(host("f"), "abc");
  const std::pair<const char*, const char*> modes[] = {
      {"r", "rb"}, {"r+", "r+b"}, {"rb", "rb"}, {"a", "ab"}, {"wb+", "wb+"}};
  for (const auto& [given, used] : modes) {
    SCOPED_TRACE(given);
    uint32_t fid = psyFileOpen("c:/f", given);
    ASSERT_NE(0u, fid);
    EXPECT_EQ(used, psy_file_state().file_infos[0].mode);
    EXPECT_EQ("c:/f", psy_file_state().file_infos[0].filename);
    psyFileClose(fid);
  }
}

// A failed open returns 0 and leaves the reason for psyFileErrnoGet(), which is read right after
// each failure. The 13 characters of abcdefghi.txt are one more than a name may have.
TEST_F(PsyFileIo, OpenFailuresTellWhy) {
  EXPECT_EQ(0u, psyFileOpen("c:/../x", "w"));
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileErrnoGet());
  EXPECT_EQ(0u, psyFileOpen("c:/abcdefghi.txt", "w"));
  EXPECT_EQ(PSY_FILE_ERR_BAD_NAME, psyFileErrnoGet());
  EXPECT_EQ(0u, psyFileOpen("c:/missing", "r"));
  EXPECT_EQ(PSY_FILE_ERR_NOT_FOUND, psyFileErrnoGet());
  make_dirs("dir");
  EXPECT_EQ(0u, psyFileOpen("c:/dir", "r"));
  EXPECT_EQ(PSY_FILE_ERR_ACCESS, psyFileErrnoGet());
  // The first open asked for a new file above the root; neither directory outside may have gained
  // one.
  EXPECT_FALSE(std::filesystem::exists(outside_ / "x"));
  EXPECT_FALSE(std::filesystem::exists(base_ / "x"));
}

// Ten files may be open at once. The refusal comes before the disk is touched, or mode w would
// have left an empty f10, and it lists the open files so that a leak can be traced to its names.
TEST_F(PsyFileIo, EleventhOpenIsRefusedAndReported) {
  std::vector<uint32_t> fids;
  for (int i = 0; i < 10; ++i) {
    uint32_t fid = psyFileOpen(("c:/f" + std::to_string(i)).c_str(), "w");
    ASSERT_NE(0u, fid);
    fids.push_back(fid);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(0u, psyFileOpen("c:/f10", "w"));
  std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_EQ(PSY_FILE_ERR_TOO_MANY_OPEN, psyFileErrnoGet());
  EXPECT_FALSE(std::filesystem::exists(host("f10")));
  EXPECT_NE(std::string::npos,
            trace.find("ERR psyFileOpen: too many file already openned, trying to open file: "
                       "\"c:/f10\" with mode: \"w\"\n"));
  EXPECT_NE(std::string::npos, trace.find("00: mode = \"wb\", file = \"c:/f0\"\n"));
  EXPECT_NE(std::string::npos, trace.find("09: mode = \"wb\", file = \"c:/f9\"\n"));

  // A freed slot is taken again.
  ASSERT_EQ(0, psyFileClose(fids[3]));
  // Closing the fourth file frees index 3, and the next open takes that slot.
  uint32_t fid = psyFileOpen("c:/f10", "w");
  EXPECT_NE(0u, fid);
  EXPECT_EQ("c:/f10", psy_file_state().file_infos[3].filename);
}

// Resizing has to keep three things in step: the file on disk, the position and the read buffer.
// Shrinking to 4 pulls the position back from 8, while growing to 6 leaves it at 2.
TEST_F(PsyFileIo, ChangeSize) {
  write_host(host("f"), "0123456789");
  uint32_t fid = psyFileOpen("c:/f", "r+");
  ASSERT_NE(0u, fid);
  ASSERT_EQ(8, psyFileSeek(fid, 8, PSY_FILE_SEEK_SET));
  ASSERT_EQ(0, psyFileChSize(fid, 4));
  EXPECT_EQ("0123", read_host(host("f")));
  EXPECT_EQ(4, psyFileSeek(fid, 0, PSY_FILE_SEEK_CUR));  // moved to the new end

  ASSERT_EQ(2, psyFileSeek(fid, 2, PSY_FILE_SEEK_SET));
  ASSERT_EQ(0, psyFileChSize(fid, 6));
  // The length is given because the added bytes are zeros, which would end a plain C string after
  // 0123.
  EXPECT_EQ(std::string("0123\0\0", 6), read_host(host("f")));
  EXPECT_EQ(2, psyFileSeek(fid, 0, PSY_FILE_SEEK_CUR));  // kept inside the file
  char buf[8];
  uint16_t len = 8;
  ASSERT_EQ(0, psyFileRead(fid, buf, &len));
  // From 2 to the new end at 6: the characters 2 and 3, then two zeros.
  EXPECT_EQ(4, len);  // reads the new contents, not stale buffered ones
  psyFileClose(fid);
}

// Needs no fixture since the mapping takes the error number as an argument. Several host errors
// share one code: both limits on open files give the same one, as do lack of memory and an I/O
// error.
TEST(PsyFileErrno, HostErrorMapping) {
  const std::pair<int, int16_t> cases[] = {
      {0, 0},
      {ENOENT, PSY_FILE_ERR_NOT_FOUND},
      {EACCES, PSY_FILE_ERR_ACCESS},
      {ENOMEM, ERR_SYS_RESOURCE_PB},
      {EEXIST, PSY_FILE_ERR_EXISTS},
      {EMFILE, PSY_FILE_ERR_TOO_MANY_OPEN},
      {ENFILE, PSY_FILE_ERR_TOO_MANY_OPEN},
      {ENOSPC, PSY_FILE_ERR_DISK_FULL},
      {EIO, ERR_SYS_RESOURCE_PB},
  };
  for (const auto& [host_errno, code] : cases) {
    EXPECT_EQ(code, zuk::sim::psy_file_code_for_errno(host_errno)) << host_errno;
  }
}

}  // namespace
