// The imager's protocol on the simulated imager behind "COM4", on the
// virtual clock.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platforms/simulator/simulation/api/com.h"
#include "platforms/simulator/simulation/imager.h"
#include "platforms/terminal/async/async_per.h"
#include "platforms/terminal/async/imager.h"
#include "tests/platforms/simulator/simulation/fake_event_pump.h"
#include "tests/support/power_cycle.h"

namespace {

// A command list whose elements and texts it owns.
class Commands {
 public:
  explicit Commands(std::vector<std::string> texts) {
    for (std::string& t : texts) {
      // The text is moved to its final place before its address is taken; a short string keeps its
      // characters inside itself, so a later move would leave the pointer behind.
      texts_.push_back(std::move(t));
      elems_.emplace_back();
      elems_.back().command = texts_.back().data();
      elems_.back().status = 0;
      list_add_tail(&elems_.back().list, &head_);
    }
  }
  // The list links point into this object, so a copy would be tied to the original's elements.
  Commands(const Commands&) = delete;
  Commands& operator=(const Commands&) = delete;

  list_head* list() { return &head_; }
  int status(std::size_t i) const { return elems_[i].status; }

 private:
  list_head head_;
  // Deques because adding at the end leaves existing elements where they are. A vector could move
  // them and break the list links and the command pointers.
  std::deque<std::string> texts_;
  std::deque<_img_command_elem> elems_;
};

std::string bytes(const zuk::sim::ImagerBuffer& b) {
  return std::string(reinterpret_cast<const char*>(b.bytes.data()), b.actual_size);
}

// A view only: the string must outlive its use, which a temporary does within a single call.
std::span<const std::uint8_t> as_bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

class Imager : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk_test::power_cycle();
    // Comes after the power cycle, which puts the headless glue back, and before the open, so that
    // waits run on the virtual clock.
    sim_set_event_pump(&pump);
    ASSERT_EQ(imgOpen("DEFAULT", &handle), 0);
    ASSERT_EQ(handle, 4u);
  }
  void TearDown() override { zuk_test::power_cycle(); }

  FakeEventPump pump;
  std::uint32_t handle = 0;
};

TEST_F(Imager, CommandsGoAfterThePrefixAndTakeTheirStatuses) {
  Commands cmds({"ABC1", "DEF0"});
  std::vector<std::pair<std::int64_t, std::string>> seen;
  // Notes the time and the bytes on the line at each wait, since the exchange has emptied the line
  // by the time it returns.
  pump.during_wait = [&](int) { seen.emplace_back(pump.now, bytes(zuk::sim::imager_state().rx)); };
  ASSERT_EQ(imgSendCommand(handle, cmds.list(), "."), 0);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().first, 310);  // 31 ticks
  // At the first wait only the prefix has been sent; the commands follow later.
  EXPECT_EQ(seen.front().second, "\x16m\r");
  // 0x06 is the ASCII acknowledge, taken from the answer and stored for each command.
  EXPECT_EQ(cmds.status(0), 0x06);
  EXPECT_EQ(cmds.status(1), 0x06);
  // The exchange leaves the line empty.
  EXPECT_EQ(zuk::sim::imager_state().rx.actual_size, 0u);
  EXPECT_EQ(zuk::sim::imager_state().tx.remaining(), 0u);
}

TEST_F(Imager, CommandTextJoinsWithSemicolonsAndEndsWithTheStorageCharacter) {
  struct Case {
    std::vector<std::string> commands;
    std::string text;
  } cases[] = {{{"ABC1", "DEF0"}, "ABC1;DEF0."}, {{"A"}, "A."}, {{"A", "", "B"}, "A;;B."}};
  for (const Case& c : cases) {
    Commands cmds(c.commands);
    std::size_t size = 0;
    // The caller owns the returned array, and the size says how much of it is text. An empty
    // command keeps its separator, so "A", "", "B" gives "A;;B.".
    const std::unique_ptr<char[]> text(imgCommandBuild(cmds.list(), ".", &size));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text.get(), size), c.text);
  }
}

TEST_F(Imager, EmptyListSendsNothing) {
  Commands none({});
  // Refused before anything is sent or waited for.
  EXPECT_EQ(imgSendCommand(handle, none.list(), "."), IMG_ERR_MEMORY);
  EXPECT_EQ(zuk::sim::imager_state().rx.actual_size, 0u);
  EXPECT_EQ(pump.waits, 0);
  // The handle is checked before the list: the same empty list now gives the handle's error.
  EXPECT_EQ(imgSendCommand(0, none.list(), "."), IMG_ERR_NO_HANDLE);
}

// An answer repeats each command in order, followed by its status byte, with semicolons between
// them. A changed, cut or missing repetition is an error, as is a missing status.
TEST_F(Imager, AnswerIsCheckedAgainstTheCommands) {
  struct Case {
    std::string answer;
    std::int16_t rc;
  } cases[] = {
      {"ABC1\x06;DEF0\x06.", 0},
      {"ABC1\x06;DEF0\x06", 0},   // the closing character is not needed
      {"ABC1\x06;DEF0", IMG_ERR_ANSWER},  // no status for the last command
      {"ABC1\x06;DE", IMG_ERR_ANSWER},
      {"ABC1", IMG_ERR_ANSWER},
      {"", IMG_ERR_ANSWER},
      {"ABC1\x06;DEF9\x06.", IMG_ERR_ANSWER},
  };
  for (const Case& c : cases) {
    Commands cmds({"ABC1", "DEF0"});
    EXPECT_EQ(imgProcessAnswer(cmds.list(), as_bytes(c.answer)), c.rc) << c.answer;
  }
  Commands cmds({"ABC1", "DEF0"});
  // A command refused with 0x15, the ASCII negative acknowledge, does not fail the call: the
  // answer is well formed, and the refusal shows only in that command's status.
  ASSERT_EQ(imgProcessAnswer(cmds.list(), as_bytes(std::string("ABC1\x15;DEF0\x06.", 12))), 0);
  EXPECT_EQ(cmds.status(0), 0x15);
  EXPECT_EQ(cmds.status(1), 0x06);
}

TEST_F(Imager, ChannelClosedRefusesCommands) {
  Commands cmds({"A"});
  // This call uses a channel of its own, which the port opened by the fixture does not open.
  EXPECT_EQ(ImgSendCommand(cmds.list()), ASYNC_ERR_NOT_INIT);
}

TEST_F(Imager, NoAnswerTimesOut) {
  std::uint8_t buffer[16];
  std::size_t got = 99;
  // The limit is in ticks of 10 ms, so 200 ticks end at 2000 on the clock. The size stays
  // untouched and the pending request is withdrawn.
  EXPECT_EQ(imgRecieveAnswerWait(handle, buffer, sizeof buffer, &got, 200), IMG_ERR_TIMEOUT);
  EXPECT_EQ(pump.now, 2000);
  EXPECT_EQ(got, 99u);
  EXPECT_FALSE(zuk::sim::imager_state().request);
}

TEST_F(Imager, ActivateAndDeactivateSequences) {
  ASSERT_EQ(imgOnOff(handle, 1), 0);
  EXPECT_EQ(bytes(zuk::sim::imager_state().rx), "\x16t\r");
  // Nothing has waited, so the imager has not taken the bytes; they are cleared to see the next
  // sequence alone.
  zuk::sim::imager_state().rx.clear();
  ASSERT_EQ(imgOnOff(handle, 0), 0);
  EXPECT_EQ(bytes(zuk::sim::imager_state().rx), "\x16u\r");
}

TEST_F(Imager, CancelMapsEventsAndReceptionAlsoFlushes) {
  // Events 1 to 4 give one bit each, 1 << (event - 1); 5 and the unknown 0 give all bits. The
  // first entry only fills index 0.
  const std::uint32_t bits[] = {0, 1, 2, 4, 8, 0xFFFFFFFF};
  for (int event = 1; event <= 5; ++event) EXPECT_EQ(imgEventGet(event), bits[event]) << event;
  EXPECT_EQ(imgEventGet(0), 0xFFFFFFFFu);
  ASSERT_EQ(imgOnOff(handle, 1), 0);
  ASSERT_EQ(imgRecieveAnswerReq(handle), RET_RUNNING);
  ASSERT_EQ(imgResultCheck(handle, 2), RET_RUNNING);  // the imager took the activation
  imager_scan("j", "]C0", "1");
  // The scan has arrived but is not read, so the cancel below has something to flush.
  ASSERT_EQ(imgResultCheck(handle, 2), 0);
  EXPECT_EQ(imgCancel(handle, 2), 0);
  EXPECT_EQ(zuk::sim::imager_state().rx.actual_size, 0u);
  EXPECT_EQ(zuk::sim::imager_state().tx.remaining(), 0u);
  EXPECT_FALSE(zuk::sim::imager_state().request);
}

TEST_F(Imager, ScanIsReadWhole) {
  ASSERT_EQ(imgOnOff(handle, 1), 0);
  ASSERT_EQ(imgRecieveAnswerReq(handle), RET_RUNNING);
  std::uint8_t buffer[3751];
  std::size_t got = 0;
  EXPECT_EQ(imgResultGet(handle, buffer, sizeof buffer, &got), RET_RUNNING);
  const std::string data(1000, '7');
  imager_scan("j", "]C0", data.c_str());
  ASSERT_EQ(imgResultGet(handle, buffer, sizeof buffer, &got), 0);
  // The answer is the two identifiers followed by the data, 1 + 3 + 1000 = 1004 bytes here.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), got), "j]C0" + data);
  // Read to its end: the next scan is answered.
  ASSERT_EQ(imgRecieveAnswerReq(handle), RET_RUNNING);
  imager_scan("k", "]E0", "9");
  // Five bytes are waiting for a buffer of 4: the call succeeds and hands over the first four.
  ASSERT_EQ(imgResultGet(handle, buffer, 4, &got), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), got), "k]E0");
}

TEST_F(Imager, PortTakenElsewhereCannotOpen) {
  // The fixture's own port is closed first, so that the refusals below come from COM1 being open.
  ASSERT_EQ(imgClose(handle), 0);
  std::uint32_t com1 = 0;
  ASSERT_EQ(comOpen("COM1", &com1), 0);
  std::uint32_t h = 0;
  EXPECT_EQ(comOpen("COM4", &h), -4);
  EXPECT_NE(imgOpen("DEFAULT", &h), 0);
  comClose(com1);
}

}  // namespace
