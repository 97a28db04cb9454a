#include "utils/files/rfile.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platforms/terminal/filemngt/file_op.h"
#include "tests/platforms/terminal/terminal_file_fixture.h"
#include "utils/files/file_io.h"

namespace {

using zuk::terminal::fileop_changes;
using zuk::terminal::fileop_cut_after;
using zuk::terminal::fileop_cut_clear;
using zuk::terminal::fileop_cut_happened;
using zuk::terminal::fileop_fail_once_after;

constexpr const char* kFile = "c:/posts";
using Content = std::optional<std::string>;  // nullopt: no file

class ReliableFile : public TerminalFileTest {
 protected:
  const std::string old_ = std::string(700, 'o') + "old end";
  const std::string new_ = std::string(1500, 'n') + "new end";

  bool on_disk(const char* below) const { return std::filesystem::exists(host(below)); }

  // What a reader gets: the content through rfile_open_read, or nullopt.
  static Content read_reliable() {
    const uint32_t fid = rfile_open_read(kFile);
    if (fid == 0) return std::nullopt;
    void* data = nullptr;
    uint32_t size = 0;
    const int rc = file_read_fd(fid, &data, &size);
    FileOpFileClose(fid);
    EXPECT_EQ(0, rc);
    std::string out(static_cast<const char*>(data), size);
    std::free(data);
    return out;
  }

  // Power back after a cut: no open file survives.
  static void reboot() {
    fileop_cut_clear();
    zuk::sim::psy_file_reset();
  }

  void wipe() const {
    reboot();
    for (const auto& entry : std::filesystem::directory_iterator(root_))
      std::filesystem::remove_all(entry.path());
  }

  static void streamed_write(const std::string& content) {
    const uint32_t fid = rfile_open_write(kFile);
    // In three pieces, as a caller streaming records would.
    const std::size_t third = content.size() / 3;
    for (std::size_t at = 0; at < content.size(); at += third) {
      const std::string piece = content.substr(at, third);
      if (FileOpFileWrite32(fid, piece.data(), static_cast<uint32_t>(piece.size())) < 0) break;
    }
    FileOpFileClose(fid);
    rfile_commit_write(kFile);
  }

  // Cuts the power at every changing call of `op` in turn, starting from the
  // state `setup` makes. After each cut the reader must find one of the
  // `allowed` contents, and the operation run again must reach `final`.
  void sweep(const std::function<void()>& setup, const std::function<void()>& op,
             const std::vector<Content>& allowed, const Content& final) {
    wipe();
    setup();
    op();
    const int changes = fileop_changes();
    ASSERT_GT(changes, 0);
    ASSERT_EQ(final, read_reliable());

    for (int cut = 0; cut < changes; ++cut) {
      SCOPED_TRACE("cut before changing call " + std::to_string(cut + 1) + " of " + std::to_string(changes));
      wipe();
      setup();
      fileop_cut_after(cut);
      op();
      ASSERT_TRUE(fileop_cut_happened());
      reboot();
      const Content seen = read_reliable();
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), seen), allowed.end())
          << (seen ? "read " + std::to_string(seen->size()) + " bytes" : "no file");
      EXPECT_EQ(seen, read_reliable());  // and the same again
      op();
      EXPECT_EQ(final, read_reliable());
    }
  }
};

TEST_F(ReliableFile, ReadingRestoresAMissingFileFromItsBackup) {
  write_host(host("postsbak"), old_);
  EXPECT_EQ(old_, read_reliable());
  EXPECT_EQ(old_, read_host(host("posts")));
  EXPECT_EQ(old_, read_host(host("postsbak")));  // the backup stays

  wipe();
  EXPECT_EQ(std::nullopt, read_reliable());
  EXPECT_EQ(FILEOP_ERR_PATH_NOT_FOUND, FileOpFileErrnoGet());
}

TEST_F(ReliableFile, WriteKeepsThePreviousVersionAsBackup) {
  ASSERT_EQ(0, rfile_write(kFile, old_.data(), static_cast<int>(old_.size())));
  EXPECT_EQ(old_, read_host(host("posts")));
  EXPECT_FALSE(on_disk("postsbak"));  // a new file has no backup
  ASSERT_EQ(0, rfile_write(kFile, new_.data(), static_cast<int>(new_.size())));
  EXPECT_EQ(new_, read_host(host("posts")));
  EXPECT_EQ(old_, read_host(host("postsbak")));
  EXPECT_FALSE(on_disk("poststmp"));
}

TEST_F(ReliableFile, TryBackupSwitchesToTheBackup) {
  write_host(host("posts"), "damaged");
  EXPECT_EQ(0u, rfile_try_backup(kFile));  // no backup: the file is left alone
  EXPECT_TRUE(on_disk("posts"));
  write_host(host("postsbak"), old_);
  const uint32_t fid = rfile_try_backup(kFile);
  ASSERT_NE(0u, fid);
  FileOpFileClose(fid);
  EXPECT_EQ(old_, read_host(host("posts")));
  EXPECT_FALSE(on_disk("postsbak"));
}

TEST_F(ReliableFile, StreamedWriteUpdateRenameRemove) {
  streamed_write(old_);
  EXPECT_EQ(old_, read_host(host("posts")));
  EXPECT_EQ(FILEOP_ERR_PATH_NOT_FOUND, rfile_commit_write(kFile));  // nothing streamed

  EXPECT_EQ(FILEOP_ERR_PATH_NOT_FOUND, rfile_update("c:/absent", "x", 1, 5, nullptr, 0));
  EXPECT_FALSE(on_disk("absent"));
  ASSERT_EQ(0, rfile_update(kFile, "XY", 2, 3, "H", 1));
  std::string updated = old_;
  updated.replace(3, 2, "XY");
  updated[0] = 'H';
  EXPECT_EQ(updated, read_host(host("posts")));
  EXPECT_EQ(old_, read_host(host("postsbak")));

  ASSERT_EQ(0, rfile_rename(kFile, "c:/moved"));
  EXPECT_EQ(updated, read_host(host("moved")));
  EXPECT_EQ(old_, read_host(host("movedbak")));
  EXPECT_FALSE(on_disk("posts"));
  EXPECT_FALSE(on_disk("postsbak"));

  EXPECT_EQ(0, rfile_remove("c:/moved"));
  EXPECT_FALSE(on_disk("moved"));
  EXPECT_FALSE(on_disk("movedbak"));
  EXPECT_EQ(0, rfile_remove("c:/moved"));
}

TEST_F(ReliableFile, AFailedPlacementPutsTheOldVersionBack) {
  write_host(host("posts"), old_);
  // Changing calls: the scratch opens, is written, the file becomes the
  // backup, then the scratch's rename fails.
  fileop_fail_once_after(3);
  EXPECT_EQ(FILEOP_ERR_FAILED, rfile_write(kFile, new_.data(), static_cast<int>(new_.size())));
  EXPECT_EQ(old_, read_host(host("posts")));
}

// The acceptance sweep: a power cut at any changing call of a write never
// loses both versions nor shows a half-written one.

TEST_F(ReliableFile, CutWriteOverAnOldVersion) {
  sweep([&] { write_host(host("posts"), old_); },
        [&] { rfile_write(kFile, new_.data(), static_cast<int>(new_.size())); }, {old_, new_}, new_);
}

TEST_F(ReliableFile, CutFirstWrite) {
  sweep([] {}, [&] { rfile_write(kFile, new_.data(), static_cast<int>(new_.size())); }, {std::nullopt, new_},
        new_);
}

TEST_F(ReliableFile, CutWriteAfterAnEarlierCutLeftOnlyTheBackup) {
  sweep(
      [&] {
        write_host(host("postsbak"), old_);
        write_host(host("poststmp"), new_.substr(0, 100));  // a torn scratch copy
      },
      [&] { rfile_write(kFile, new_.data(), static_cast<int>(new_.size())); }, {old_, new_}, new_);
}

TEST_F(ReliableFile, CutStreamedWrite) {
  sweep([&] { write_host(host("posts"), old_); }, [&] { streamed_write(new_); }, {old_, new_}, new_);
}

TEST_F(ReliableFile, CutFirstStreamedWrite) {
  sweep([] {}, [&] { streamed_write(new_); }, {std::nullopt, new_}, new_);
}

TEST_F(ReliableFile, CutUpdate) {
  std::string updated = old_;
  updated.replace(600, 4, "ABCD");
  updated.replace(0, 2, "HD");
  sweep([&] { write_host(host("posts"), old_); }, [&] { rfile_update(kFile, "ABCD", 4, 600, "HD", 2); },
        {old_, updated}, updated);
}

TEST_F(ReliableFile, CutRestoreWhileReading) {
  sweep([&] { write_host(host("postsbak"), old_); }, [] { read_reliable(); }, {old_}, old_);
}

}  // namespace
