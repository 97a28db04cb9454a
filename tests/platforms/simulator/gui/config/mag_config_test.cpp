/*
 * Covers the magnetic card file from start-up to saving: init_mag_reader() reads
 * common/mag_cards.xml, mag_card_add() writes it again, and the names and tracks are read back. A
 * fault in the file's structure fails the start, while a fault in one card skips that card with a
 * warning. Cards live in the simulator's memory, so a test that wants to see what the file holds
 * power cycles first and then loads. The messages are taken from stderr.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platforms/simulator/gui/mag_config.h"
#include "platforms/simulator/simulation/api/mag.h"
#include "platforms/simulator/simulation/mag_reader.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"
#include "tests/support/power_cycle.h"

namespace {

// The reader is given no path, so the tests have to put their file exactly here, relative to the
// temporary directory.
constexpr char kFile[] = "common/mag_cards.xml";
constexpr char kInFile[] = "Error during parsing common/mag_cards.xml:\n";
constexpr char kFailed[] = "Failed to parse MAG config";

class MagConfig : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    zuk_test::power_cycle();
    // Opening an output file does not create its directory, so it has to exist before load_text().
    std::filesystem::create_directory("common");
  }
  void TearDown() override {
    zuk_test::power_cycle();
    InTempDir::TearDown();
  }

  // Loads the file as the start-up does; what was traced (boxes included).
  static int load(std::string* trace = nullptr) {
    ::testing::internal::CaptureStderr();
    // stderr is captured only around this call. Captures can't be nested, so load() must not be
    // called while a test has one open.
    const int rc = init_mag_reader();
    // Fetched even when the caller wants no trace, as this is what ends the capture.
    const std::string traced = ::testing::internal::GetCapturedStderr();
    if (trace != nullptr) *trace = traced;
    return rc;
  }

  static int load_text(const std::string& xml, std::string* trace = nullptr) {
    // Binary, so that the bytes on disk are those of the string; the exact comparisons with
    // file_text() depend on it.
    std::ofstream(kFile, std::ios::binary) << xml;
    return load(trace);
  }

  static std::vector<std::string> names() {
    std::vector<std::string> out;
    // The walk keeps its position in the simulator, and a null name ends it.
    for (const char* n = mag_card_first(); n != nullptr; n = mag_card_next()) out.emplace_back(n);
    return out;
  }

  static std::string file_text() {
    std::ifstream in(kFile, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
};

std::string mag(const std::string& cards) { return "<mag>" + cards + "</mag>"; }

TEST_F(MagConfig, MissingFileOrEmptyRootGiveNoCards) {
  std::string trace;
  EXPECT_EQ(load(&trace), 0);
  EXPECT_NE(trace.find("No MAG config file"), std::string::npos);
  EXPECT_EQ(load_text("<mag/>"), 0);
  EXPECT_TRUE(names().empty());
}

struct FileFault {
  const char* what;
  const char* xml;
  const char* box;  // besides "Failed to parse MAG config"; may be empty
};

// A second mag beside the first is not well-formed and is reported by the XML parser; one inside
// the first is well-formed and is refused by the reader. The card read before the second root does
// not save the start.
TEST_F(MagConfig, FileFaultsStopTheStart) {
  const FileFault faults[] = {
      {"empty file", "", ""},
      {"card before mag", "<card name=\"a\" track1=\"1\"/>",
       "Error during parsing common/mag_cards.xml:\nUnexpected element <card>."},
      {"card after mag", "<mag></mag><card name=\"a\" track1=\"1\"/>", ""},
      {"second mag", "<mag><card name=\"a\" track1=\"1\"/></mag><mag/>", "XML error at line 1, column"},
      {"nested mag", "<mag><mag/></mag>", "Error during parsing common/mag_cards.xml:\nTwo <mag> elements."},
      {"other element", "<mag><cards/></mag>", "Error during parsing common/mag_cards.xml:\nUnexpected element <cards>."},
      {"track1 twice", "<mag><card name=\"a\" track1=\"1\" track1=\"2\"/></mag>", "XML error at line 1, column"},
  };
  for (const FileFault& f : faults) {
    SCOPED_TRACE(f.what);
    std::string trace;
    EXPECT_EQ(load_text(f.xml, &trace), -1);
    EXPECT_NE(trace.find(std::string("ZUK Simulator: error: ") + kFailed), std::string::npos) << trace;
    // find() with an empty string succeeds at 0, so cases without a box of their own pass here.
    EXPECT_NE(trace.find(f.box), std::string::npos) << trace;
    // Clears what the case loaded before the next file is read.
    zuk_test::power_cycle();
  }
}

struct CardFault {
  const char* what;
  const char* card;
  const char* warning;
};

// The load still returns 0, and exactly the good card must remain. It is written first so that the
// repeated name has something to collide with.
TEST_F(MagConfig, CardFaultsSkipTheCard) {
  const CardFault faults[] = {
      {"repeated name", "<card name=\"ok\" track2=\"9\"/>", "Card is incorrect:\nname:      \"ok\"\n"},
      {"empty track2 alone", "<card name=\"e\" track2=\"\"/>",
       "Card is incorrect:\nname:      \"e\"\ntrack1:    \"\"\ntrack2:    \"\"\ntrack3:    \"\"\n\n"
       "Check for card name dublicates and incorrect tracks.\nCard skipped."},
      {"no name", "<card track1=\"1\"/>", "Card is incorrect:\nname:      \"\"\ntrack1:    \"1\""},
      {"empty name", "<card name=\"\" track1=\"1\"/>", "Card name is empty. Card skipped."},
      {"unknown attribute", "<card name=\"u\" track1=\"1\" track4=\"4\"/>",
       "Unexpected attribute of <card> element: track4.\nCard skipped."},
  };
  for (const CardFault& f : faults) {
    SCOPED_TRACE(f.what);
    std::string trace;
    EXPECT_EQ(load_text(mag(std::string("<card name=\"ok\" track1=\"1\"/>") + f.card), &trace), 0);
    EXPECT_NE(trace.find(std::string("ZUK Simulator: warning: ") + kInFile + f.warning), std::string::npos) << trace;
    EXPECT_EQ(names(), std::vector<std::string>{"ok"});
    zuk_test::power_cycle();
  }
}

TEST_F(MagConfig, WhatIsSavedReadsBackTheSame) {
  ASSERT_EQ(load_text(mag("<card name=\"one\" track1=\"1\"/><card name=\"two\" track2=\"2\"/>")), 0);
  // These characters are markup inside an attribute and have to be escaped when saved.
  const std::string name = "Smith & \"Sons\" <x>";
  // An XML parser turns a raw tab or line break in an attribute into a space, so the tab here and
  // the "\r\n" of track 3 survive only if they are saved as character references.
  const std::string track = "%B1\t2?";
  ASSERT_EQ(mag_card_add(name.c_str(), track.c_str(), nullptr, "\r\n", 1), 0);
  // Drops the cards in memory, so that what follows comes from the file.
  zuk_test::power_cycle();
  ASSERT_EQ(load(), 0);
  // The loaded list was two, one; adding puts the new card in front, and the file is saved in that
  // order. Loading reverses it once more, to one, two, new.
  EXPECT_EQ(names(), (std::vector<std::string>{"one", "two", name}));
  // The saved file lists the newest card first: read back, it comes last.
  std::uint32_t handle = 0;
  ASSERT_EQ(magOpen("DEFAULT", &handle), 0);
  // The names don't show the tracks, so they are read as an application would: the request is
  // started first, then the card is swiped, then the result is fetched.
  ASSERT_EQ(magReadReq(handle, MAG_ALL_ISO), RET_RUNNING);
  mag_card_swipe(name.c_str());
  magTripleResult_t out{};
  ASSERT_EQ(magResultGet(handle, -1, sizeof out, &out), 0);
  // The length is taken from the result, not from a zero byte. Index 0 is track 1 and index 2 is
  // track 3.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.results[0].isoTrack), out.results[0].isoLength), track);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.results[2].isoTrack), out.results[2].isoLength), "\r\n");
}

TEST_F(MagConfig, ACutSaveLeavesTheOldFileOrTheNewOne) {
  const std::string old_file = "<?xml version=\"1.0\"?>\n<mag>\n    <card name=\"one\" track1=\"1\"/>\n</mag>\n";
  ASSERT_EQ(load_text(old_file), 0);
  const std::vector<std::string> old_names = names();
  // A save without a cut gives the file and, after loading it, the names that a complete save must
  // produce.
  ASSERT_EQ(mag_card_add("four", nullptr, "4", nullptr, 1), 0);
  const std::string new_file = file_text();
  zuk_test::power_cycle();
  ASSERT_EQ(load(), 0);
  const std::vector<std::string> new_names = names();
  ASSERT_EQ(new_names.size(), 2u);
  // Tries each cut from 0 to one past the size. With a file of 100 characters, the cuts 0 to 100
  // must leave the old file and only 101 the new one: writing the last byte is not yet enough.
  for (long cut = 0; cut <= static_cast<long>(new_file.size()) + 1; ++cut) {
    SCOPED_TRACE(cut);
    std::ofstream(kFile, std::ios::binary) << old_file;
    zuk_test::power_cycle();
    // Each round starts from the old file, loaded, and sets the cut only afterwards, so that it
    // falls into the save.
    ASSERT_EQ(load(), 0);
    zuk::sim::test_hooks::mag_cut_writes_after(cut);
    ::testing::internal::CaptureStderr();
    // Adding succeeds even if the save is cut; the failure shows only in the trace.
    EXPECT_EQ(mag_card_add("four", nullptr, "4", nullptr, 1), 0);
    const std::string trace = ::testing::internal::GetCapturedStderr();
    // Turned off before the next round writes and loads again.
    zuk::sim::test_hooks::mag_cut_writes_after(-1);
    const bool whole = cut > static_cast<long>(new_file.size());
    EXPECT_EQ(file_text(), whole ? new_file : old_file);
    // The message must appear for each cut save and for no complete one.
    EXPECT_EQ(trace.find("Failed to save") == std::string::npos, whole);
    zuk_test::power_cycle();
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(names(), whole ? new_names : old_names);
  }
}

TEST_F(MagConfig, TheRunKitSampleLoads) {
  std::filesystem::copy_file(ZUK_RESOURCES_DIR "/common/mag_cards.xml", kFile);
  std::string trace;
  ASSERT_EQ(load(&trace), 0) << trace;
  // Boxes begin with this text, both errors and warnings, so its absence means the sample caused
  // none.
  EXPECT_EQ(trace.find("ZUK Simulator"), std::string::npos) << trace;
  // The newest first: the file's last card.
  EXPECT_EQ(names(), (std::vector<std::string>{"Smith & \"Sons\"", "Track 2 only", "Three tracks"}));
}

}  // namespace
