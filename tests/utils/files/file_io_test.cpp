/*
 * Runs the file helpers on the "c:/" paths of the terminal and checks the outcome directly in the
 * host directory behind them, so a helper is not judged by another helper's view of the file. The
 * first fixture covers reading, updating, copying, cutting and erasing, including what is left
 * behind after a failure. The second prepares a small sorted file of fixed-size records and
 * searches it through a comparison callback. Buffers that a helper allocates are released here
 * with free, and opened file handles are closed by the test that opened them.
 */
#include "utils/files/file_io.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platforms/terminal/filemngt/file_op.h"
#include "tests/platforms/terminal/terminal_file_fixture.h"
#include "utils/files/record_file.h"

namespace {

using FileIo = TerminalFileTest;

std::string pattern(std::size_t size) {
  // The period of 23 shares no factor with a power of two, so data shifted by a block of such a
  // size does not look the same.
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>('a' + i % 23);
  return out;
}

TEST_F(FileIo, WholeFileReadEndsInANul) {
  write_host(host("f"), "text");
  void* buffer = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(0, file_read("c:/f", &buffer, &size));
  EXPECT_EQ(4u, size);
  // The NUL lies behind the content and is not part of the size, so 4 bytes can be read as a
  // string.
  EXPECT_STREQ("text", static_cast<char*>(buffer));
  std::free(buffer);

  write_host(host("empty"), "");
  // Preset to something that is not null, so the check below shows that reading an empty file
  // clears the pointer.
  buffer = &size;
  EXPECT_EQ(0, file_read("c:/empty", &buffer, &size));
  EXPECT_EQ(0u, size);
  EXPECT_EQ(nullptr, buffer);

  EXPECT_EQ(FILEOP_ERR_PATH_NOT_FOUND, file_read("c:/absent", &buffer, &size));
}

TEST_F(FileIo, BlocksAndCallerBuffers) {
  write_host(host("f"), "0123456789");
  const uint32_t fid = FileOpFileOpen("c:/f", "r");
  ASSERT_NE(0u, fid);
  char block[8] = {};
  // The arguments are a length of 3 and an offset of 4. The block was zeroed, which ends the
  // string after "456".
  EXPECT_EQ(0, read_block(fid, block, 3, 4));
  EXPECT_STREQ("456", block);
  EXPECT_EQ(FILEOP_ERR_EOF, read_block(fid, block, 3, 8));  // short read

  void* owned = nullptr;
  // Two bytes from offset 1. On success the new buffer belongs to the caller.
  EXPECT_EQ(0, file_read_block(fid, &owned, 2, 1));
  EXPECT_EQ(0, std::memcmp(owned, "12", 2));
  std::free(owned);
  // A stale pointer again, to show that a short read resets it; 3 bytes are left at offset 7 where
  // 5 are asked for.
  owned = &block;
  EXPECT_EQ(FILEOP_ERR_EOF, file_read_block(fid, &owned, 5, 7));
  EXPECT_EQ(nullptr, owned);  // nothing left allocated

  char whole[16] = {};
  uint32_t size = 0;
  // Reads from the start of the file, although the block reads before it used other offsets.
  EXPECT_EQ(0, file_read_buff(fid, whole, sizeof whole, &size));
  EXPECT_EQ(10u, size);
  EXPECT_STREQ("0123456789", whole);
  // Content of 10 bytes does not fit into 9 and is refused, not cut.
  EXPECT_EQ(-1, file_read_buff(fid, whole, 9, &size));
  FileOpFileClose(fid);

  EXPECT_EQ(10u, file_get_size("c:/f"));
  // A size of 0 can therefore also mean that the file does not exist.
  EXPECT_EQ(0u, file_get_size("c:/absent"));
}

TEST_F(FileIo, UpdateCreatesOnlyAtOffsetZero) {
  EXPECT_EQ(FILEOP_ERR_PATH_NOT_FOUND, file_update("c:/u", "data", 4, 10, nullptr, 0));
  EXPECT_FALSE(std::filesystem::exists(host("u")));
  EXPECT_EQ(0, file_update("c:/u", "data", 4, 0, nullptr, 0));
  EXPECT_EQ("data", read_host(host("u")));
  // The data goes to offset 4, the end of "data", and the header "H" replaces the first byte,
  // giving "HataXY".
  EXPECT_EQ(0, file_update("c:/u", "XY", 2, 4, "H", 1));
  EXPECT_EQ("HataXY", read_host(host("u")));
}

TEST_F(FileIo, WriteAndCopy) {
  const std::string big = pattern(40000);  // several copy blocks
  ASSERT_EQ(0, file_write("c:/src", big.data(), static_cast<uint32_t>(big.size())));
  ASSERT_EQ(0, file_copy("c:/dst", "c:/src"));
  EXPECT_EQ(big, read_host(host("dst")));

  // The destination is the first argument and the source the second. A missing source must not
  // leave an empty destination.
  EXPECT_EQ(FILEOP_ERR_FAILED, file_copy("c:/other", "c:/absent"));
  EXPECT_FALSE(std::filesystem::exists(host("other")));
  EXPECT_EQ(FILEOP_ERR_FAILED, file_copy("c:/no/dir", "c:/src"));
}

TEST_F(FileIo, FailedCopyLeavesNoDestination) {
  write_host(host("src"), pattern(100));
  zuk::terminal::fileop_fail_once_after(1);  // the destination opens, its write fails
  EXPECT_EQ(FILEOP_ERR_FAILED, file_copy("c:/dst", "c:/src"));
  // Confirms that the copy failed through the injected fault and not for some other reason.
  EXPECT_TRUE(zuk::terminal::fileop_cut_happened());
  EXPECT_FALSE(std::filesystem::exists(host("dst")));
}

TEST_F(FileIo, CutBeginKeepsTheTail) {
  const std::string content = pattern(1000);
  write_host(host("f"), content);
  const uint32_t fid = FileOpFileOpen("c:/f", "r+");
  ASSERT_NE(0u, fid);
  // Removes the first 700 of 1000 bytes in place, which needs a handle open for reading and
  // writing; the last 300 remain.
  EXPECT_EQ(0, file_cut_begin(fid, 700));
  FileOpFileClose(fid);
  EXPECT_EQ(content.substr(700), read_host(host("f")));
}

TEST_F(FileIo, EraseDirKeepsExcludedNamesWithoutRegardToCase) {
  make_dirs("http/sub");
  write_host(host("http/POSTS"), "p");
  write_host(host("http/c00000001"), "c");
  write_host(host("http/sub/x"), "x");
  file_filter keep;
  keep.name = "posts";
  list_head filter;
  // The list links the entry itself, so keep has to live until the erase call has returned.
  list_add_tail(&keep.list, &filter);
  EXPECT_EQ(0, file_erase_dir("c:/http", &filter));
  // The kept file also keeps its directory, while the subdirectory goes together with its content.
  EXPECT_TRUE(std::filesystem::exists(host("http/POSTS")));
  EXPECT_FALSE(std::filesystem::exists(host("http/c00000001")));
  EXPECT_FALSE(std::filesystem::exists(host("http/sub")));

  // Without a filter the directory itself is removed as well.
  EXPECT_EQ(0, file_erase_dir("c:/http", nullptr));
  EXPECT_FALSE(std::filesystem::exists(host("http")));
  EXPECT_EQ(0, file_erase_dir("c:/http", nullptr));  // missing: nothing to do
}

TEST_F(FileIo, NamesAndDirectories) {
  EXPECT_STREQ("c", file_get_name("a/b/c"));
  // A path without a slash gives null, not the whole text, so callers have to handle that case.
  EXPECT_EQ(nullptr, file_get_name("abc"));
  EXPECT_EQ(0, path_init("c:/varlib"));
  EXPECT_EQ(0, path_init("c:/varlib"));  // exists: no error
  EXPECT_EQ(0, path_init(""));
  EXPECT_EQ(0, path_init(nullptr));
  EXPECT_TRUE(std::filesystem::is_directory(host("varlib")));
}

// Records of one little-endian 16-bit key and two bytes of payload.
struct Record {
  uint8_t bytes[4];
};

int compare_keys(const void* key, const void* record, void*) {
  const auto* k = static_cast<const uint8_t*>(key);
  const auto* r = static_cast<const uint8_t*>(record);
  // Both values are 16 bits wide, so their difference fits in an int and its sign gives the order.
  return (k[0] | k[1] << 8) - (r[0] | r[1] << 8);
}

class RecordFile : public TerminalFileTest {
 protected:
  void SetUp() override {
    TerminalFileTest::SetUp();
    std::string data;
    // Keys are written in ascending order, as the binary search requires. Key 5 becomes the bytes
    // 5, 0, 'p', '5', and the four records make 16 bytes.
    for (int key : {1, 3, 5, 7}) data += {static_cast<char>(key), 0, 'p', static_cast<char>('0' + key)};
    write_host(host("r"), data);
  }
  // The record passed in carries the key and receives the record found, so it is filled anew for
  // each search.
  static int bin(int key, uint16_t* index, Record* out) {
    *out = Record{{static_cast<uint8_t>(key), 0, 0, 0}};
    return file_record_bin_search("c:/r", out, sizeof(Record), index, nullptr, compare_keys);
  }
};

TEST_F(RecordFile, BinarySearch) {
  Record rec{};
  uint16_t index = 99;
  EXPECT_EQ(0, bin(5, &index, &rec));
  EXPECT_EQ(2, index);
  EXPECT_EQ('5', rec.bytes[3]);  // the found record is copied over the key
  for (int key : {1, 3, 7}) {
    EXPECT_EQ(0, bin(key, &index, &rec)) << key;
    EXPECT_EQ((key - 1) / 2, index) << key;
  }
  // Covers a key below the first, one above the last and the gaps between. A result of 1 means not
  // found, apart from the negative codes for a file that cannot be searched.
  for (int key : {0, 2, 4, 6, 9}) EXPECT_EQ(1, bin(key, &index, &rec)) << key;
  EXPECT_EQ(-2, file_record_bin_search("c:/absent", &rec, sizeof rec, nullptr, nullptr, compare_keys));
  EXPECT_EQ(-3, file_record_bin_search("c:/r", &rec, 3, nullptr, nullptr, compare_keys));  // 16 % 3
}

TEST_F(RecordFile, SerialSearchAndCount) {
  // Key 7 is in the last record, so the serial search has to pass the three before it.
  Record rec{{7, 0, 0, 0}};
  uint16_t index = 0;
  EXPECT_EQ(0, file_record_memory_serial_search("c:/r", &rec, sizeof rec, &index, nullptr, compare_keys));
  EXPECT_EQ(3, index);
  rec = Record{{4, 0, 0, 0}};
  EXPECT_EQ(1, file_record_memory_serial_search("c:/r", &rec, sizeof rec, &index, nullptr, compare_keys));
  write_host(host("e"), "");
  // An empty file is reported like a missing one, not as a key that was not found.
  EXPECT_EQ(-2, file_record_memory_serial_search("c:/e", &rec, sizeof rec, &index, nullptr, compare_keys));
  EXPECT_EQ(-2,
            file_record_memory_serial_search("c:/absent", &rec, sizeof rec, &index, nullptr, compare_keys));

  const uint32_t fid = FileOpFileOpen("c:/r", "r");
  ASSERT_NE(0u, fid);
  uint32_t count = 0;
  EXPECT_EQ(0, file_get_records_count_fd(fid, 4, &count));
  EXPECT_EQ(4u, count);
  EXPECT_EQ(0, FileOpFileSeek(fid, 0, 2));  // back at the start
  EXPECT_EQ(-3, file_get_records_count_fd(fid, 5, &count));
  // A record size of 0 gets the same error as one that does not divide the file size, so it must
  // be caught before any division.
  EXPECT_EQ(-3, file_get_records_count_fd(fid, 0, &count));
  FileOpFileClose(fid);
}

}  // namespace
