#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/platforms/simulator/gui/app/program_runner.h"

namespace {

namespace fs = std::filesystem;

// A terminal identity file the start-up cannot read: its step fails.
constexpr char kBrokenTerminal[] = "<terminal><model value=\"8550\"></terminal>";

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("zuksim_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    sim_ = std::make_unique<ProgramRunner>(ZUKSIM_PROGRAM, root_ / "one");
  }
  void TearDown() override {
    sim_.reset();
    fs::remove_all(root_);
  }

  fs::path root_;
  std::unique_ptr<ProgramRunner> sim_;
};

TEST_F(Program, SecondCopyIsRefusedWhereverItStarts) {
  sim_->start();
  ASSERT_TRUE(sim_->wait_trace("AppMainFunc")) << sim_->trace();
  EXPECT_EQ(sim_->trace().find("Disclaimer"), std::string::npos);  // a release build

  ProgramRunner second(ZUKSIM_PROGRAM, root_ / "two");
  second.share_guard_with(*sim_);
  EXPECT_EQ(second.run(), 255);
  EXPECT_NE(second.trace().find("ZUK Simulator: error: Other instance of ZUK started from this directory.\n"
                                "Only one instance may be started from same directory."),
            std::string::npos)
      << second.trace();
  EXPECT_TRUE(sim_->running());  // the first copy goes on
}

TEST_F(Program, CleanOnlyAsTheExactLastArgument) {
  sim_->write("common/terminal.xml", kBrokenTerminal);
  sim_->write("common/killlist.xml", "<killlist><direntry value=\"junk\"/></killlist>");
  struct Case {
    std::vector<std::string> args;
    bool cleaned;
  };
  const Case cases[] = {
      {{"-clean", "x"}, false},
      {{"-Clean"}, false},
      {{"x", "-clean"}, true},
  };
  for (const Case& c : cases) {
    sim_->write("junk", "x");
    EXPECT_EQ(sim_->run(c.args), 1) << c.args.back() << sim_->trace();
    EXPECT_EQ(fs::exists(sim_->dir() / "junk"), !c.cleaned) << c.args.back();
  }
}

TEST_F(Program, CleaningWithoutTheListFails) {
  sim_->write("junk", "x");
  EXPECT_EQ(sim_->run({"-clean"}), 255);
  EXPECT_NE(sim_->trace().find("ZUK Simulator: error: Cleaning files failed.\n"
                               "Please clean files manualy (see common/killlist.xml)."),
            std::string::npos)
      << sim_->trace();
  EXPECT_TRUE(fs::exists(sim_->dir() / "junk"));
  EXPECT_FALSE(fs::exists(sim_->dir() / "common/cv.xml"));  // stopped before the settings
}

TEST_F(Program, FailedStepEndsWithOneAndLeavesTheSettings) {
  const std::string settings = "<cv><widgets><Terminal x=\"1\" y=\"2\"/></widgets><model/></cv>\n";
  sim_->write("common/cv.xml", settings);
  sim_->write("common/terminal.xml", kBrokenTerminal);
  EXPECT_EQ(sim_->run(), 1);
  EXPECT_EQ(sim_->read("common/cv.xml"), settings);
  EXPECT_EQ(sim_->trace().find("Init hmi ok"), std::string::npos);
}

// The layout file is looked for beside the program, not in the working
// directory: a broken one there stops the start-up after the display.
TEST_F(Program, FindsItsSkinsFromAnotherDirectory) {
  sim_->write("skins/8550layout.xml", "<termlayout><simbody/></termlayout>");
  EXPECT_EQ(sim_->run(), 1);
  const std::string trace = sim_->trace();
  EXPECT_NE(trace.find("Init hmi ok"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Failed to parse term layout config"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("Init qt ok"), std::string::npos);
}

// The shipped clean list removes the simulated terminal's state and keeps
// what the build laid out: a clean start is a blank terminal again.
TEST_F(Program, CleanStartWithTheShippedListIsABlankTerminal) {
  constexpr char kDrawing[] = "Target canvas direct mode init";
  sim_->lay_out_like(ZUK_PROGRAM_DIR);
  sim_->start();
  ASSERT_TRUE(sim_->wait_trace(kDrawing)) << sim_->trace();
  EXPECT_NE(sim_->trace().find("Blank terminal detected"), std::string::npos);
  sim_->stop();
  ASSERT_TRUE(fs::exists(sim_->dir() / "cvbr.cfg"));
  sim_->write("http/junk", "x");

  sim_->start();  // not blank any more
  ASSERT_TRUE(sim_->wait_trace(kDrawing)) << sim_->trace();
  EXPECT_EQ(sim_->trace().find("Blank terminal detected"), std::string::npos);
  sim_->stop();

  sim_->start({"-clean"});
  ASSERT_TRUE(sim_->wait_trace(kDrawing)) << sim_->trace();
  EXPECT_NE(sim_->trace().find("Blank terminal detected"), std::string::npos);
  sim_->stop();
  EXPECT_FALSE(fs::exists(sim_->dir() / "http/junk"));
  for (const char* kept : {"emb/embedded.tml", "emb/e_menu.tml", "font/helvR10", "images/scroll.bmp",
                           "common/terminal.xml", "common/killlist.xml", "common/sound/mid-short.wav"})
    EXPECT_TRUE(fs::exists(sim_->dir() / kept)) << kept;
}

}  // namespace
