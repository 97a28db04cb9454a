/*
 * Tests the simulated magnetic card reader and the card list behind it. Cards are added by name
 * with up to three tracks and can be saved to an XML file. A read follows a fixed order: open the
 * reader, request tracks, swipe a card by name, then fetch the result, which stays until the next
 * request, a cancel or a close. Reader and cards are state shared by the whole process, so the
 * fixture resets it around each test and gives the process its own temporary directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platforms/simulator/simulation/api/mag.h"
#include "platforms/simulator/simulation/mag_reader.h"
#include "utils/common/module_state.h"

namespace {

constexpr std::uint32_t kAll = MAG_ALL_ISO;
// With every bit set it asks for all tracks and all data forms at once.
constexpr std::int32_t kTakeAll = -1;  // 0xFFFFFFFF, as the browser takes results

class MagReader : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk::reset_all_state();
    // The process id keeps test runs going on at the same time apart. A directory left behind
    // under the same id is removed first.
    dir_ = std::filesystem::temp_directory_path() / ("mag_reader_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // The string is a temporary, so the pointer is good only for the length of this call. The file
    // itself does not exist yet.
    mag_set_conf_name(file().c_str());
  }
  void TearDown() override {
    zuk::reset_all_state();
    std::filesystem::remove_all(dir_);
  }

  std::string file() const { return (dir_ / "mag_cards.xml").string(); }

  // Gives the saved file's lines without their newlines. A missing file reads as empty text and
  // gives no lines.
  std::vector<std::string> file_lines() const {
    // Binary mode keeps the line ends exactly as written.
    std::ifstream in(file(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> lines;
    std::string text = all.str();
    // The loop below collects only text that ends in a newline, so an unfinished last line would
    // be lost without this check.
    EXPECT_TRUE(text.empty() || text.back() == '\n');
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(text.substr(at, end - at));
    return lines;
  }

  static std::vector<std::string> names() {
    std::vector<std::string> out;
    // first and next share one position in the card list, so two such walks cannot be mixed.
    for (const char* n = mag_card_first(); n != nullptr; n = mag_card_next()) out.emplace_back(n);
    return out;
  }

  // The reader open with a read of `tracks` armed.
  static void arm(std::uint32_t tracks = kAll) {
    std::uint32_t handle = 0;
    ASSERT_EQ(magOpen("DEFAULT", &handle), 0);
    // The tests pass a literal 1 as the handle from here on.
    ASSERT_EQ(handle, 1u);
    ASSERT_EQ(magReadReq(1, tracks), RET_RUNNING);
  }

  std::filesystem::path dir_;
};

TEST_F(MagReader, OpeningAndTheHandleChecks) {
  std::uint32_t handle = 0;
  EXPECT_EQ(magOpen("default", &handle), ERR_UNKNOWN_CHANNEL);
  EXPECT_EQ(magOpen(nullptr, &handle), ERR_INVALID_PARAMETER);
  EXPECT_EQ(magOpen("DEFAULT", nullptr), ERR_INVALID_PARAMETER);
  magTripleResult_t out{};
  // Closed: every call but the open says so.
  EXPECT_EQ(magResultCheck(1), ERR_NOT_OPEN);
  EXPECT_EQ(magReadReq(1, kAll), ERR_NOT_OPEN);
  EXPECT_EQ(magResultGet(1, kTakeAll, sizeof out, &out), ERR_NOT_OPEN);
  EXPECT_EQ(magCancel(1), ERR_NOT_OPEN);
  EXPECT_EQ(magClose(1), ERR_NOT_OPEN);
  ASSERT_EQ(magOpen("DEFAULT", &handle), 0);
  EXPECT_EQ(magOpen("DEFAULT", &handle), ERR_CONFLICT);
  EXPECT_EQ(magResultCheck(2), ERR_INVALID_HANDLE);
  EXPECT_EQ(magReadReq(2, kAll), ERR_INVALID_HANDLE);
  EXPECT_EQ(magResultGet(2, kTakeAll, sizeof out, &out), ERR_INVALID_HANDLE);
  EXPECT_EQ(magCancel(2), ERR_INVALID_HANDLE);
  EXPECT_EQ(magClose(2), ERR_INVALID_HANDLE);
  // UNAVAILABLE and not NOT_OPEN: closing the wrong handle above left the reader open.
  EXPECT_EQ(magResultCheck(1), ERR_UNAVAILABLE);
  EXPECT_EQ(magResultGet(1, kTakeAll, sizeof out, &out), ERR_UNAVAILABLE);
}

TEST_F(MagReader, TrackTwoAloneSwipedForAllTracksAsTheBrowserTakesIt) {
  ASSERT_EQ(mag_card_add("two", nullptr, ";1234=99?", "", 0), 0);
  arm();
  EXPECT_EQ(magResultCheck(1), RET_RUNNING);
  magTripleResult_t out{};
  EXPECT_EQ(magResultGet(1, kTakeAll, sizeof out, &out), RET_RUNNING);
  mag_card_swipe("two");
  EXPECT_EQ(magResultCheck(1), 0);
  // Fills the structure so that bytes the call leaves alone can be told from zeros it wrote.
  std::memset(&out, 0xEE, sizeof out);
  ASSERT_EQ(magResultGet(1, kTakeAll, sizeof out, &out), 0);
  EXPECT_EQ(out.numberOfResults, 3);
  const std::uint8_t* raw = reinterpret_cast<const std::uint8_t*>(&out);
  EXPECT_EQ(raw[1], 0xEE);  // padding untouched
  for (std::uint32_t i = 0; i < 3; ++i) {
    const magMultiResult_t& r = out.results[i];
    EXPECT_EQ(r.handle, 1u);
    // Tracks are numbered by bit, so the three records carry 1, 2 and 4.
    EXPECT_EQ(r.isoTrackNumber, 1u << i);
    if (i == 1) {
      EXPECT_EQ(r.isoStatus, 0);
      ASSERT_EQ(r.isoLength, 9);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.isoTrack), 9), ";1234=99?");
      EXPECT_EQ(r.isoTrack[9], 0xEE);  // no terminator
    } else {
      // A track that was asked for but is not on the card fails in its own record, while the call
      // as a whole returns 0.
      EXPECT_EQ(r.isoStatus, MAG_ERR_ISO_TRACK);
      EXPECT_EQ(r.isoLength, 0);
    }
  }
  // Again, until the next request, cancel or close.
  EXPECT_EQ(magResultCheck(1), 0);
  EXPECT_EQ(magResultGet(1, kTakeAll, sizeof out, &out), 0);
  // A new request throws the old result away at once, before any swipe.
  ASSERT_EQ(magReadReq(1, kAll), RET_RUNNING);
  EXPECT_EQ(magResultGet(1, kTakeAll, sizeof out, &out), RET_RUNNING);
  mag_card_swipe("two");
  ASSERT_EQ(magCancel(1), 0);
  EXPECT_EQ(magResultCheck(1), ERR_UNAVAILABLE);
  EXPECT_EQ(magResultGet(1, kTakeAll, sizeof out, &out), ERR_UNAVAILABLE);
}

// One call of magResultGet: the tracks and forms asked for, the buffer size in bytes, and the
// expected return code and layout.
struct GetCase {
  const char* what;
  std::uint32_t asked;
  std::uint32_t room;
  std::int16_t rc;
  int records;  // -1: the single-track form
};

TEST_F(MagReader, ResultFormsAndRefusals) {
  const std::string long_track(200, '7');
  ASSERT_EQ(mag_card_add("full", "%B1^X?", long_track.c_str(), ";3?", 0), 0);
  // Records take 140 bytes after a 4-byte head, so two tracks need 4 + 2 x 140 = 284 bytes. A
  // single track is given as a record at 300 bytes, but in a bare form at 283, which needs at
  // least 132.
  const GetCase cases[] = {
      {"one track, 300 bytes", MAG_WANT_ASCII | MAG_ISO2, 300, 0, 1},
      {"one track, 283 bytes", MAG_WANT_ASCII | MAG_ISO2, 283, 0, -1},
      {"one track, 132 bytes", MAG_WANT_BITS | MAG_ISO2, 132, 0, -1},
      {"one track, 131 bytes", MAG_WANT_ASCII | MAG_ISO2, 131, ERR_INSUFFICIENT_OUT_BUFFER, 0},
      {"two tracks, 283 bytes", MAG_WANT_ASCII | MAG_ISO1 | MAG_ISO2, 283, ERR_INSUFFICIENT_OUT_BUFFER, 0},
      {"two tracks, 284 bytes", MAG_WANT_TIMES | MAG_ISO1 | MAG_ISO2, 284, 0, 2},
      {"no data form", 7, 424, ERR_INVALID_PARAMETER, 0},
      {"no track", MAG_WANT_BITS, 424, ERR_INVALID_EVENT, 0},
      {"track not read", MAG_WANT_ASCII | MAG_ISO3, 424, MAG_ERR_ISO_TRACK, 0},
  };
  // Track 3 is on the card but not requested, which makes the last case fail.
  arm(MAG_ISO1 | MAG_ISO2);
  mag_card_swipe("full");
  for (const GetCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Exactly as large as the size passed on, so the call has no spare bytes to write into
    // unnoticed.
    std::vector<std::uint8_t> out(c.room, 0xEE);
    ASSERT_EQ(magResultGet(1, static_cast<std::int32_t>(c.asked), c.room, out.data()), c.rc);
    if (c.rc != 0) continue;
    if (c.records < 0) {
      magOneResult_t one;
      // Copied out because a byte buffer cannot be read through a pointer to another type.
      std::memcpy(&one, out.data(), sizeof one);
      EXPECT_EQ(one.isoStatus, 0);
      // Longer tracks are cut to 128 characters, and the call still reports success.
      EXPECT_EQ(one.isoLength, 128);  // a 200-character track
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(one.isoTrack), 128), long_track.substr(0, 128));
      if (out.size() > sizeof one) {
        EXPECT_EQ(out[sizeof one], 0xEE);
      }
      continue;
    }
    EXPECT_EQ(out[0], c.records);
    magMultiResult_t last;
    // Records come in track order, so track 2 is the last in both cases: at 4 + 140 x 0 = 4 for
    // one record, and at 144 for two.
    std::memcpy(&last, out.data() + 4 + 140 * static_cast<std::size_t>(c.records - 1), sizeof last);
    EXPECT_EQ(last.isoTrackNumber, 2u);
    EXPECT_EQ(last.isoLength, 128);
  }
  std::uint8_t out[424];
  EXPECT_EQ(magResultGet(1, static_cast<std::int32_t>(MAG_WANT_ASCII | MAG_ISO1), sizeof out, nullptr),
            ERR_INVALID_PARAMETER);
  ASSERT_EQ(magResultGet(1, static_cast<std::int32_t>(MAG_WANT_ASCII | MAG_ISO1), sizeof out, out), 0);
  // The text starts 12 bytes into the record, which itself starts at 4.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out + 16), 6), "%B1^X?");
}

TEST_F(MagReader, ASecondRequestBeforeTheSwipeKeepsTheFirstTracks) {
  ASSERT_EQ(mag_card_add("full", "%1?", ";2?", ";3?", 0), 0);
  arm(MAG_ISO2);
  // Returns RUNNING like a first request, but does not widen the pending one.
  EXPECT_EQ(magReadReq(1, kAll), RET_RUNNING);
  mag_card_swipe("full");
  magTripleResult_t out{};
  // Tracks 1 and 3 were never requested, so the call fails as a whole, unlike tracks that were
  // requested but are missing from the card.
  EXPECT_EQ(magResultGet(1, kTakeAll, sizeof out, &out), MAG_ERR_ISO_TRACK);
  ASSERT_EQ(magResultGet(1, static_cast<std::int32_t>(MAG_WANT_ASCII | MAG_ISO2), sizeof out, &out), 0);
  EXPECT_EQ(out.numberOfResults, 1);
}

TEST_F(MagReader, SwipesThatChangeNothing) {
  ASSERT_EQ(mag_card_add("a", nullptr, ";1?", nullptr, 0), 0);
  ASSERT_EQ(mag_card_add("b", nullptr, ";2?", nullptr, 0), 0);
  mag_card_swipe("a");  // closed
  std::uint32_t handle = 0;
  ASSERT_EQ(magOpen("DEFAULT", &handle), 0);
  mag_card_swipe("a");  // no read armed
  EXPECT_EQ(magResultCheck(1), ERR_UNAVAILABLE);
  ASSERT_EQ(magReadReq(1, kAll), RET_RUNNING);
  mag_card_swipe("unknown");
  // Still waiting: neither the two earlier swipes nor the unknown card left anything for this
  // request.
  EXPECT_EQ(magResultCheck(1), RET_RUNNING);
  mag_card_swipe("a");
  // The first swipe has completed the read, so a second card does not replace it.
  mag_card_swipe("b");
  magTripleResult_t out{};
  ASSERT_EQ(magResultGet(1, kTakeAll, sizeof out, &out), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.results[1].isoTrack), out.results[1].isoLength), ";1?");
}

TEST_F(MagReader, NoStaleResultAfterAReopen) {
  ASSERT_EQ(mag_card_add("a", nullptr, ";1?", nullptr, 0), 0);
  arm();
  mag_card_swipe("a");
  // Closing with a finished result still waiting must drop it, or the next user of the reader
  // would receive it.
  ASSERT_EQ(magClose(1), 0);
  std::uint32_t handle = 0;
  ASSERT_EQ(magOpen("DEFAULT", &handle), 0);
  magTripleResult_t out{};
  EXPECT_EQ(magResultCheck(1), ERR_UNAVAILABLE);
  EXPECT_EQ(magResultGet(1, kTakeAll, sizeof out, &out), ERR_UNAVAILABLE);
}

TEST_F(MagReader, CardsRefused) {
  ASSERT_EQ(mag_card_add("one", "%1?", nullptr, nullptr, 0), 0);
  EXPECT_EQ(mag_card_add("one", nullptr, ";2?", nullptr, 0), -1);
  // A card needs at least one track that is not empty; an empty string counts as missing.
  EXPECT_EQ(mag_card_add("empty", "", "", "", 0), -1);
  EXPECT_EQ(mag_card_add("none", nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(mag_card_add("", ";1?", nullptr, nullptr, 0), -1);
  EXPECT_EQ(mag_card_add(nullptr, ";1?", nullptr, nullptr, 0), -1);
  // XML 1.0 cannot hold control characters below 0x20 other than tab, line feed and carriage
  // return, so such a card could not be saved.
  EXPECT_EQ(mag_card_add("ctl", nullptr, ";1\x01?", nullptr, 0), -1);
  EXPECT_EQ(mag_card_add("c\x1f", nullptr, ";1?", nullptr, 0), -1);
  EXPECT_EQ(names(), std::vector<std::string>{"one"});
  EXPECT_FALSE(std::filesystem::exists(file()));  // nothing saved
}

TEST_F(MagReader, SavesTheNewestCardFirst) {
  for (const char* n : {"one", "two", "three"}) ASSERT_EQ(mag_card_add(n, nullptr, ";1?", nullptr, 0), 0);
  // The last argument, 1, writes the whole list, including the three cards added without saving.
  ASSERT_EQ(mag_card_add("four", nullptr, ";4?", nullptr, 1), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"four", "three", "two", "one"}));
  EXPECT_EQ(mag_card_next(), nullptr);
  EXPECT_EQ(file_lines(), (std::vector<std::string>{
                              "<?xml version=\"1.0\"?>",
                              "<mag>",
                              "    <card name=\"four\" track2=\";4?\"/>",
                              "    <card name=\"three\" track2=\";1?\"/>",
                              "    <card name=\"two\" track2=\";1?\"/>",
                              "    <card name=\"one\" track2=\";1?\"/>",
                              "</mag>",
                          }));
  // A deletion saves by itself: the file shrinks to three cards and three other lines. An unknown
  // name changes nothing.
  mag_card_del("two");
  mag_card_del("unknown");
  EXPECT_EQ(file_lines().size(), 6u);
  EXPECT_EQ(names(), (std::vector<std::string>{"four", "three", "one"}));
}

TEST_F(MagReader, ValuesAreWrittenAsTheyReadBack) {
  // Tab, line feed and carriage return are written as character references, since an XML parser
  // would turn them into spaces if they stood raw in an attribute.
  ASSERT_EQ(mag_card_add("A&B \"x\" <y>", "%a\tb?", "\n", "\r", 1), 0);
  EXPECT_EQ(file_lines().at(2),
            "    <card name=\"A&amp;B &quot;x&quot; &lt;y>\" track1=\"%a&#9;b?\" track2=\"&#10;\" track3=\"&#13;\"/>");
}

TEST_F(MagReader, AnUnwritableFileIsTracedAndTheCardStays) {
  // The directory "missing" is not there, so the file cannot be created.
  mag_set_conf_name((dir_ / "missing" / "mag_cards.xml").c_str());
  ::testing::internal::CaptureStderr();
  // Reports success because the card joined the list; the failed save shows only in the trace.
  EXPECT_EQ(mag_card_add("one", "%1?", nullptr, nullptr, 1), 0);
  const std::string trace = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(trace.find("Mag cards: Failed to save magnetic stripe cards configuration\n"), std::string::npos);
  EXPECT_EQ(names(), std::vector<std::string>{"one"});
}

}  // namespace
