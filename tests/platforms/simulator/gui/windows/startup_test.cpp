/*
 * Exercises two parts of simulator startup: the internal-build notice written to stderr, captured
 * afresh for each version string, and the lock that admits one holder per identifier. The lock
 * tests run with TMPDIR pointed at the test's own directory, so the lock files are made there.
 * Guards exclude each other by their lifetimes, so the order of construction and destruction is
 * what is being tested.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platforms/simulator/gui/sim_startup.h"
#include "platforms/simulator/gui/single_instance.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"

namespace {

TEST(Disclaimer, TracedUnlessTheVersionIsARelease) {
  const std::string dashes(80, '-');
  const std::string disclaimer = "Disclaimer - Corvalink Internal Build\n" + dashes + "\n";
  struct Case {
    const char* version;
    bool traced;
  };
  // The silent versions have four dotted numbers with a last part equal to zero, compared as a
  // number since "00" counts too. Three or five parts, a trailing space, a comma, a part too big
  // for 32 bits and an empty string are all traced.
  for (const Case& c : {Case{"3.1.5.0", false}, Case{"3.1.5.00", false}, Case{"3.1.5.7", true},
                        Case{"3.1.5", true}, Case{"3.1.5.0.1", true}, Case{"3.1.5.0 ", true}, Case{"3,1.5.0", true},
                        Case{"99999999999.1.5.0", true}, Case{"", true}}) {
    ::testing::internal::CaptureStderr();
    showDisclaimerFor(c.version);
    const std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace.find(disclaimer) != std::string::npos, c.traced) << '"' << c.version << '"';
    if (!c.traced) {
      EXPECT_TRUE(trace.empty()) << c.version;
      continue;
    }
    for (const char* line : {"Please be aware that the version of Corvalink product",
                             "you are using is an internal build and is not suitable"})
      EXPECT_NE(trace.find(line), std::string::npos) << line;
    EXPECT_NE(trace.find("for production environments.\n" + dashes + "\n"), std::string::npos);
  }
  ::testing::internal::CaptureStderr();
  showDisclaimer();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

class Guard : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    if (const char* tmp = std::getenv("TMPDIR")) saved_ = tmp;
    ::setenv("TMPDIR", dir().c_str(), 1);
  }
  void TearDown() override {
    // The optional keeps an unset TMPDIR apart from an empty one, so each is put back as it was.
    if (saved_)
      ::setenv("TMPDIR", saved_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    InTempDir::TearDown();
  }
  std::optional<std::string> saved_;
};

TEST_F(Guard, OneHolderAtATimeWhateverTheWorkingDirectory) {
  auto first = std::make_unique<SingleInstanceGuard>("zuk started at");
  EXPECT_FALSE(first->isRunning());
  // Spaces in the identifier become underscores and the user id follows, so user 1000 gets
  // zuk_started_at.1000.lock.
  EXPECT_EQ(first->lock_path(), (dir() / ("zuk_started_at." + std::to_string(::getuid()) + ".lock")).string());
  std::filesystem::create_directories("elsewhere");
  std::filesystem::current_path("elsewhere");
  {
    const SingleInstanceGuard second("zuk started at");
    EXPECT_TRUE(second.isRunning());
  }
  const SingleInstanceGuard other("another identifier");
  EXPECT_FALSE(other.isRunning());
  first.reset();
  const SingleInstanceGuard third("zuk started at");
  EXPECT_FALSE(third.isRunning());
}

}  // namespace
