/*
 * Checks the clock calls against the host's own clock and files: a forced update only appends a
 * line to datetime.txt, ticks count from the first call after a reset, and local time follows the
 * time zone. Real time moves on while a test runs, so results are bracketed between two readings
 * or compared only within one second. The fixtures change the working directory and the time zone,
 * which belong to the whole process, and restore them afterwards.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/psy_state.h"
#include "tests/utils/common/scoped_tz.h"

namespace {

namespace fs = std::filesystem;

// Runs a test in a directory of its own, as the simulator runs in its
// program directory.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart. Tests in the same process share the name, hence
    // the removal before the directory is created.
    dir_ = fs::temp_directory_path() / ("psy_clock_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Step out before deleting, so that the process is not left in a directory that no longer
    // exists.
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  static std::string read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

 private:
  fs::path dir_;
  fs::path previous_;
};

using PsyForcedUpdate = InTempDir;

TEST_F(PsyForcedUpdate, AppendsTheRequestAndLeavesTheClockAlone) {
  std::uint32_t date_before = 0, time_before = 0;
  ASSERT_EQ(psyDateTimeGet(&date_before, &time_before), 0);

  // Dates pack as year, month, day and times as hour, minute, second, with the first value shifted
  // by 16 bits and the second by 8. 2024/03/07 is thus 0x07E80307. The second request checks that
  // the file is appended to, not rewritten.
  EXPECT_EQ(psyDateTimeForcedUpdate((2024u << 16) | (3u << 8) | 7u, (9u << 16) | (5u << 8) | 2u), 0);
  EXPECT_EQ(psyDateTimeForcedUpdate((1999u << 16) | (12u << 8) | 31u, (23u << 16) | (59u << 8) | 58u), 0);
  EXPECT_EQ(read("datetime.txt"),
            "FORCED Date=2024/03/07 Time=09:05:02\n"
            "FORCED Date=1999/12/31 Time=23:59:58\n");

  std::uint32_t date_after = 0, time_after = 0;
  ASSERT_EQ(psyDateTimeGet(&date_after, &time_after), 0);
  EXPECT_GE(date_after, date_before);  // not set back to 1999
}

TEST_F(PsyForcedUpdate, FailsWhenTheFileCannotBeOpened) {
  // A directory of that name makes opening the file fail whatever the user's permissions.
  fs::create_directory("datetime.txt");
  EXPECT_EQ(psyDateTimeForcedUpdate(0, 0), PSY_TIME_ERR_DATE_UPDATE_FAILED);
}

TEST(PsyTicks, FirstCallIsTheOrigin) {
  // Drops any origin set by an earlier test in the same process.
  zuk::sim::psy_system().reset();
  EXPECT_EQ(psyGetTicks(), 0u);
  EXPECT_LT(psyGetTicks(), 100u * 60u);  // counted from that origin, not from 1970
}

// Sets the time zone for one test and restores it.
class WithZone : public ::testing::Test {
 protected:
  static void set_zone(const char* zone) { ScopedTz::use(zone); }

 private:
  ScopedTz saved_;
};

using PsyLocalTime = WithZone;

TEST_F(PsyLocalTime, AddsTheZoneOffsetToUtc) {
  // POSIX zone strings count hours west of UTC as positive, so the -3 means east and local time is
  // UTC plus 10800 seconds.
  set_zone("<+03>-3");  // three hours east of UTC, no summer time
  std::uint32_t before = 0, after = 0;
  psyTime_t local = 0;
  psyGMTimeGet(&before);
  ASSERT_EQ(psyTimeGet(&local), 0);
  psyGMTimeGet(&after);
  // Dividing by 100 leaves whole seconds, the unit of the UTC readings on either side.
  EXPECT_GE(local / 100, before + 3u * 3600u);
  EXPECT_LE(local / 100, after + 3u * 3600u);
}

TEST_F(PsyLocalTime, PacksDateAndTimeInBinary) {
  set_zone("UTC0");
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::time_t before = std::time(nullptr);
    std::uint32_t date = 0, time = 0;
    ASSERT_EQ(psyDateTimeGet(&date, &time), 0);
    // The expected fields come from the reading taken before the call, so they hold only if the
    // second has not changed since.
    if (std::time(nullptr) != before) continue;  // crossed a second: try again
    std::tm utc{};
    gmtime_r(&before, &utc);
    // tm_year counts from 1900 and tm_mon from 0, so March 2024 is held as 124 and 2.
    EXPECT_EQ(date, (static_cast<std::uint32_t>(utc.tm_year + 1900) << 16) |
                        (static_cast<std::uint32_t>(utc.tm_mon + 1) << 8) | static_cast<std::uint32_t>(utc.tm_mday));
    EXPECT_EQ(time, (static_cast<std::uint32_t>(utc.tm_hour) << 16) | (static_cast<std::uint32_t>(utc.tm_min) << 8) |
                        static_cast<std::uint32_t>(utc.tm_sec));
    return;
  }
}

}  // namespace
