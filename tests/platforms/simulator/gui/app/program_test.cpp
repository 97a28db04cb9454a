#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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
  EXPECT_NE(trace.find("The file skins/8550layout.xml cannot be used: a wrong or missing attribute in element simbody"),
            std::string::npos)
      << trace;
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
                           "common/terminal.xml", "common/killlist.xml", "common/imager.xml",
                           "common/sound/mid-short.wav"})
    EXPECT_TRUE(fs::exists(sim_->dir() / kept)) << kept;
}

// A clean cut short after the variable store went, with "cvbr.cfg" left
// behind, still starts: as a blank terminal, saying why.
TEST_F(Program, MissingVariableStoreStartsABlankTerminal) {
  constexpr char kDrawing[] = "Target canvas direct mode init";
  sim_->lay_out_like(ZUK_PROGRAM_DIR);
  sim_->start();
  ASSERT_TRUE(sim_->wait_trace(kDrawing)) << sim_->trace();
  sim_->stop();
  ASSERT_TRUE(fs::exists(sim_->dir() / "cvbr.cfg"));
  fs::remove_all(sim_->dir() / "varlib");

  sim_->start();
  ASSERT_TRUE(sim_->wait_trace(kDrawing)) << sim_->trace();
  const std::string trace = sim_->trace();
  EXPECT_NE(trace.find("is missing: starting as a blank terminal"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Blank terminal detected"), std::string::npos);
}

// A store that is there but cannot be read is the user's to recover: it is
// left as it is, and the failed start is said in a box, ending with 1.
TEST_F(Program, UnreadableVariableStoreIsKeptAndTheFailedStartSaid) {
  sim_->lay_out_like(ZUK_PROGRAM_DIR);
  sim_->start();
  ASSERT_TRUE(sim_->wait_trace("Target canvas direct mode init")) << sim_->trace();
  sim_->stop();
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(sim_->dir() / "varlib")) files.push_back(entry.path());
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) std::ofstream(file, std::ios::binary) << "damaged";

  EXPECT_EQ(sim_->run(), 1);
  const std::string trace = sim_->trace();
  EXPECT_NE(trace.find("ZUK Simulator: error: The browser could not start: CVBR initialization error. (-32600)"),
            std::string::npos)
      << trace;
  for (const fs::path& file : files)
    EXPECT_EQ(sim_->read(fs::relative(file, sim_->dir()).string()), "damaged") << file;
}

// An embedded page the browser cannot compile stops the first run before
// any page shows: the box names the page and the compiler's error line, and
// the start ends with 1. Removing the page is advised only for one the
// browser can start without.
TEST_F(Program, UncompilableEmbeddedPageIsNamedInTheFailedStart) {
  constexpr char kSubmitWithoutName[] =
      "<tml><screen id=\"s\"><display><form><p><input type=\"submit\" value=\"Go\"/></p></form>"
      "</display></screen></tml>";
  struct Case {
    std::string page;
    std::string advice;
  };
  const Case cases[] = {
      {"embedded.tml",
       "Correct the page (emb/embedded.tml in the program's directory), then start again: the browser cannot start "
       "without it."},
      {"e_menu.tml",
       "Correct the page (emb/e_menu.tml in the program's directory), then start again: the browser cannot start "
       "without it."},
      {"e_extra.tml", "Correct the page, or remove it (emb/e_extra.tml in the program's directory), then start again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    sim_->lay_out_like(ZUK_PROGRAM_DIR);
    ASSERT_TRUE(sim_->encode_page(ZUK_TMLC, c.page, kSubmitWithoutName));
    EXPECT_EQ(sim_->run(), 1);
    const std::string trace = sim_->trace();
    for (const std::string& said : {std::string("ZUK Simulator: error: The browser could not start: "),
                                    "\nPage: emb://" + c.page + "\n", std::string(" at <input> attribute name"),
                                    c.advice})
      EXPECT_NE(trace.find(said), std::string::npos) << said << "\n" << trace;
    EXPECT_EQ(trace.find("remove it") != std::string::npos, c.advice.find("remove it") != std::string::npos) << trace;
    // Starting blank installs the same page again: no use advising it.
    EXPECT_EQ(trace.find("\"-clean\" as the last argument"), std::string::npos) << trace;
  }
}

// An element out of place is named with the element it stands in.
TEST_F(Program, MisplacedElementOfAnEmbeddedPageIsNamedWhereItStands) {
  constexpr char kMisplacedBaddata[] =
      "<tml><screen id=\"s\" next=\"#s\"><baddata max=\"1\"/><display><p>x</p></display></screen></tml>";
  sim_->lay_out_like(ZUK_PROGRAM_DIR);
  ASSERT_TRUE(sim_->encode_page(ZUK_TMLC, "e_extra.tml", kMisplacedBaddata));
  EXPECT_EQ(sim_->run(), 1);
  const std::string trace = sim_->trace();
  for (const std::string& said :
       {std::string("\nPage: emb://e_extra.tml\n"),
        std::string("Unknown element or element is not allowed here (-32314) at <baddata> in <screen>"),
        std::string("Correct the page, or remove it (emb/e_extra.tml in the program's directory), then start again.")})
    EXPECT_NE(trace.find(said), std::string::npos) << said << "\n" << trace;
  EXPECT_EQ(trace.find("attribute unknown"), std::string::npos) << trace;
}

// Every configuration file that stops the start-up is named in its box, with
// why; the start ends with 1.
TEST_F(Program, FailingConfigurationFilesAreNamedWithTheReason) {
  struct Case {
    const char* file;
    std::string text;
    std::vector<std::string> said;
  };
  sim_->lay_out_like(ZUK_PROGRAM_DIR);
  const std::string identity = sim_->read("common/terminal.xml");
  ASSERT_FALSE(identity.empty());
  const Case cases[] = {
      {"common/cv.xml", "<cv><model value=\"5000\"/></cv>",
       {"The model 5000 is not one the simulator offers.", "Models offered: ", "common/cv.xml"}},
      {"common/terminal.xml",
       "<terminal><model value=\"8550\"><serial value=\"1\"/><manufacturer_id value=\"Z\"/>"
       "<reference_id value=\"Z-8550\"/><manufacturing_date value=\"2612\"/><prk_name value=\"P\"/>"
       "<app_name value=\"A\"/><program_name value=\"P\"/><version value=\"0.5\"/></model></terminal>",
       {"The file common/terminal.xml cannot be used: the block of model 8550: Version is incorrect (major "
        "invalid)"}},
      {"common/terminal.xml", kBrokenTerminal,
       {"The file common/terminal.xml cannot be used: line 1, column 41: "}},
      // The device files: their reader's own words first.
      {"common/emv.xml", "<emv><card",
       {"EmvConfigurationXmlHandler: Failed to parse EMV config\nThe file common/emv.xml cannot be used: "
        "line 1, column 10: Premature end of document."}},
      {"common/mag_cards.xml", "<mag><cards/></mag>",
       {"Failed to parse MAG config\nThe file common/mag_cards.xml cannot be used: Unexpected element <cards>."}},
      {"common/amg.xml", "<amg><screen/></amg>",
       {"Failed to parse AMG config\nThe file common/amg.xml cannot be used: Expected attribute in <screen>: name"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    sim_->write("common/cv.xml", "<cv><model value=\"8550\"/></cv>");
    sim_->write("common/terminal.xml", identity);
    for (const char* device : {"common/emv.xml", "common/mag_cards.xml", "common/amg.xml"})
      std::filesystem::remove(sim_->dir() / device);
    sim_->write(c.file, c.text);
    EXPECT_EQ(sim_->run(), 1);
    const std::string trace = sim_->trace();
    for (const std::string& said : c.said) EXPECT_NE(trace.find(said), std::string::npos) << said << "\n" << trace;
  }
}

// A damaged settings file is kept beside it, the user told once, and the
// start goes on with the default settings.
TEST_F(Program, DamagedSettingsAreKeptAsideAndTheStartGoesOn) {
  const std::string damaged = "<cv><widgets><Terminal x=\"1\"></cv>";
  sim_->write("common/cv.xml", damaged);
  sim_->start();
  ASSERT_TRUE(sim_->wait_trace("AppMainFunc")) << sim_->trace();
  sim_->stop();
  const std::string trace = sim_->trace();
  EXPECT_NE(trace.find("ZUK Simulator: warning: The settings file common/cv.xml is damaged (line 1, column"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("It is kept as common/cv.xml.bad"), std::string::npos) << trace;
  EXPECT_EQ(sim_->read("common/cv.xml.bad"), damaged);
}

}  // namespace
