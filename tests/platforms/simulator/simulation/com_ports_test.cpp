/*
 * Drives the simulated serial channel the way a driver would: commands go out by comSendMsgReq,
 * bar codes come in by imager_scan, and answers come back as small records that the fixture
 * unpacks. A normal pass opens the port, sends the activate command, polls a byte request, scans,
 * then reads one byte and the rest. Sent bytes take effect at a poll, so a scan made before that
 * poll is lost. A scan is also lost while an earlier answer is still partly unread. The open
 * handle and the imager buffers are global, hence the full reset around each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "platforms/simulator/simulation/api/com.h"
#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/imager.h"
#include "utils/common/module_state.h"

namespace {

// The handle equals the number in the port name: "COM4" opens as 4 and "COM1" as 1.
constexpr std::uint32_t kImager = 4;
const std::string kActivate{"\x16t\r"};
const std::string kDeactivate{"\x16u\r"};
const std::string kMenu{"\x16m\r"};

// A result record as the driver reads it.
struct Answer {
  // What the call returned; status is the copy inside the record, and the timeout tests expect
  // both to agree.
  std::int16_t code;
  std::int16_t status;
  std::string data;
};

class ComPorts : public ::testing::Test {
 protected:
  void SetUp() override { zuk::reset_all_state(); }
  void TearDown() override { zuk::reset_all_state(); }

  static void open_imager() {
    std::uint32_t handle = 0;
    ASSERT_EQ(comOpen("COM4", &handle), 0);
    ASSERT_EQ(handle, kImager);
    ASSERT_EQ(g_com_handle, kImager);
  }

  static void send(const std::string& bytes) {
    ASSERT_EQ(comSendMsgReq(kImager, static_cast<std::uint16_t>(bytes.size()),
                            reinterpret_cast<const std::uint8_t*>(bytes.data())),
              0);
  }

  // Record layout: bytes 0-1 status, 2-3 data length, data from byte 4. The callers zero the array
  // first, so a record that was never written decodes as status 0 with no data.
  static Answer decode(std::int16_t code, const std::array<std::uint8_t, 512>& out) {
    std::int16_t status = 0;
    std::uint16_t length = 0;
    std::memcpy(&status, out.data(), 2);
    std::memcpy(&length, out.data() + 2, 2);
    return {code, status, std::string(reinterpret_cast<const char*>(out.data()) + 4, length)};
  }

  // The output array is passed by reference, so decode reads it after comResultGet has filled it,
  // whatever the order of argument evaluation.
  static Answer get_byte() {
    std::array<std::uint8_t, 512> out{};
    return decode(comResultGet(kImager, 2, 6, out.data()), out);
  }

  // The four header bytes count against the 512 of room, so 508 is the largest amount that can be
  // asked for.
  static Answer receive(std::uint16_t wanted) {
    std::array<std::uint8_t, 512> out{};
    return decode(comReceiveMsgWait(kImager, wanted, nullptr, 100, out.size(), out.data()), out);
  }

  // The driver's road: a byte request polled until answered, the first byte,
  // the rest in parts of 508.
  static std::string exchange() {
    EXPECT_EQ(comReceiveByteReq(kImager), RET_RUNNING);
    // The text returned here equals no expected answer, so a missing answer shows up as a failed
    // comparison in the caller.
    if (comResultCheck(kImager, 0) != 0) return "(none)";
    Answer first = get_byte();
    EXPECT_EQ(first.code, 0);
    std::string all = first.data;
    for (;;) {
      const Answer part = receive(508);
      // Appended before the code is checked, because the last part brings data together with
      // COM_INTER_TIMEOUT. An answer of 1024 bytes arrives as 1, 508, 508 and 7, the 7 with the
      // timeout.
      all += part.data;
      if (part.code != 0) {
        EXPECT_EQ(part.code, COM_INTER_TIMEOUT);
        return all;
      }
    }
  }

  // Activate as the driver does: sent, then taken in by a poll.
  static void activate() {
    send(kActivate);
    ASSERT_EQ(comReceiveByteReq(kImager), RET_RUNNING);
    // The byte request stays pending after this, so a test can scan and poll again without a new
    // request.
    ASSERT_EQ(comResultCheck(kImager, 0), RET_RUNNING);
  }
};

TEST_F(ComPorts, PortsAndHandles) {
  std::uint32_t handle = 0;
  EXPECT_EQ(comOpen("COM5", &handle), ERR_UNKNOWN_CHANNEL);
  EXPECT_EQ(comOpen(nullptr, &handle), ERR_UNKNOWN_CHANNEL);
  ASSERT_EQ(comOpen("COM1", &handle), 0);
  EXPECT_EQ(handle, 1u);
  // One port at a time: COM4 is refused while COM1 is held. This is why the looping tests close
  // the port at the end of each pass.
  EXPECT_EQ(comOpen("COM4", &handle), ERR_SYS_RESOURCE_PB);
  EXPECT_EQ(comResultCheck(1, 0), ERR_SYS_RESOURCE_PB);
  EXPECT_EQ(comSendByte(1, 'x'), ERR_SYS_RESOURCE_PB);
  EXPECT_EQ(comChanInit(1, 0, nullptr, 0, nullptr), 0);
  EXPECT_EQ(comClose(9), ERR_UNKNOWN_CHANNEL);
  EXPECT_EQ(comClose(1), 0);
  EXPECT_EQ(g_com_handle, 0u);
  open_imager();
  // Without a byte request the poll reports ERR_UNAVAILABLE, not RET_RUNNING.
  EXPECT_EQ(comResultCheck(kImager, 0), ERR_UNAVAILABLE);
}

TEST_F(ComPorts, FreshImagerHasNoByteToGet) {
  open_imager();
  const Answer got = get_byte();
  EXPECT_EQ(got.code, COM_TIMEOUT);
  EXPECT_EQ(got.status, COM_TIMEOUT);
  EXPECT_EQ(got.data, "");
}

TEST_F(ComPorts, ScanAfterActivateIsAnsweredAndReadToItsEnd) {
  open_imager();
  imager_scan("j", "]C0", "12345");  // scanning is not enabled yet: lost
  activate();
  // Still running: the scan made before activation was dropped, not kept for later.
  EXPECT_EQ(comResultCheck(kImager, 0), RET_RUNNING);
  imager_scan("j", "]C0", "12345");
  EXPECT_EQ(psyPeripheralResultWait(IMAGER_WAIT, 0, 0), IMAGER_WAIT);

  ASSERT_EQ(comResultCheck(kImager, 0), 0);
  const Answer first = get_byte();
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(first.data, "j");
  // The answer is not read to its end: a scan now is lost.
  imager_scan("k", "]E0", "999");
  // Eight bytes remain, three of "]C0" and five digits. Asking for more than that returns them
  // with a timeout code.
  const Answer rest = receive(508);
  EXPECT_EQ(rest.code, COM_INTER_TIMEOUT);
  EXPECT_EQ(rest.status, COM_INTER_TIMEOUT);
  EXPECT_EQ(rest.data, "]C012345");

  // Accepted without another activate: scanning stays enabled once the answer has been read out.
  imager_scan("d", "]E0", "0123456789");
  EXPECT_EQ(exchange(), "d]E00123456789");
}

TEST_F(ComPorts, AReadOfExactlyWhatRemainsEndsTheAnswer) {
  open_imager();
  activate();
  imager_scan("j", "]C0", "12345");
  ASSERT_EQ(comResultCheck(kImager, 0), 0);
  EXPECT_EQ(get_byte().data, "j");
  // Asking for exactly the 8 remaining bytes returns 0, and no further read is needed before the
  // next scan is taken.
  const Answer rest = receive(8);
  EXPECT_EQ(rest.code, 0);
  EXPECT_EQ(rest.data, "]C012345");
  imager_scan("a", "b", "c");
  EXPECT_EQ(exchange(), "abc");
}

TEST_F(ComPorts, FlushAndCancelForgetTheAnswer) {
  for (const bool cancel : {false, true}) {
    open_imager();
    activate();
    imager_scan("j", "]C0", "1");
    ASSERT_EQ(comResultCheck(kImager, 0), 0);
    // Either call frees the unread answer that would block the next scan. Cancel drops the byte
    // request as well, while both leave scanning enabled.
    ASSERT_EQ(cancel ? comCancel(kImager, 0x40) : comReceptionFlush(kImager), 0);
    if (cancel) {
      EXPECT_EQ(comResultCheck(kImager, 0), ERR_UNAVAILABLE);
    }
    imager_scan("x", "y", "z");
    EXPECT_EQ(exchange(), "xyz") << cancel;
    ASSERT_EQ(comClose(kImager), 0);
  }
}

TEST_F(ComPorts, MenuCommandsAreAcknowledged) {
  struct Case {
    std::string sent;
    std::string answer;
  };
  // Each piece is echoed with 0x06 behind it and the separators kept. The answer ends in "."
  // whether the list ended in ".", "!" or nothing.
  const Case cases[] = {
      {"ABC1;DEF0.", "ABC1\x06;DEF0\x06."},
      {"ABC1;DEF0!", "ABC1\x06;DEF0\x06."},
      {"ABC1;;DEF0.", "ABC1\x06."},  // an empty piece ends the list
      {"X", "X\x06."},
  };
  for (const Case& c : cases) {
    open_imager();
    send(kMenu + c.sent);
    EXPECT_EQ(exchange(), c.answer) << c.sent;
    ASSERT_EQ(comClose(kImager), 0);
  }
}

TEST_F(ComPorts, MenuAnswerOfTwelveBytes) {
  open_imager();
  send(kMenu + "ABC1;DEF0.");
  ASSERT_EQ(comReceiveByteReq(kImager), RET_RUNNING);
  ASSERT_EQ(comResultCheck(kImager, 0), 0);
  EXPECT_EQ(get_byte().data, "A");
  // The answer has 4+1+1+4+1+1 = 12 bytes; one is already taken, so 11 ends it without a timeout.
  const Answer rest = receive(11);
  EXPECT_EQ(rest.code, 0);
  EXPECT_EQ(rest.data.size(), 11u);
}

TEST_F(ComPorts, IncompleteOrEmptyMenuCommandWaits) {
  open_imager();
  send("\x16m");
  ASSERT_EQ(comReceiveByteReq(kImager), RET_RUNNING);
  EXPECT_EQ(comResultCheck(kImager, 0), RET_RUNNING);
  send("\r");  // a whole command, with no list: not answered
  EXPECT_EQ(comResultCheck(kImager, 0), RET_RUNNING);
  // Joined to the bytes of the two earlier sends, which the polls left in place.
  send("AB.");
  EXPECT_EQ(exchange(), "AB\x06.");
}

TEST_F(ComPorts, DeactivateAndUnknownBytesStopScanning) {
  open_imager();
  activate();
  send(kDeactivate);
  EXPECT_EQ(comResultCheck(kImager, 0), RET_RUNNING);
  imager_scan("j", "]C0", "1");
  EXPECT_EQ(comResultCheck(kImager, 0), RET_RUNNING);
  send("junk");
  EXPECT_EQ(comResultCheck(kImager, 0), RET_RUNNING);
  // A poll also discards bytes that form no command, so they cannot spoil the next one.
  EXPECT_EQ(zuk::sim::imager_state().rx.actual_size, 0u);
}

TEST_F(ComPorts, ReopeningClearsTriggerAndAnswer) {
  open_imager();
  activate();
  imager_scan("j", "]C0", "1");
  ASSERT_EQ(comClose(kImager), 0);
  open_imager();
  ASSERT_EQ(comReceiveByteReq(kImager), RET_RUNNING);
  // Shows that the unread answer is gone; the lost scan below shows that the trigger is off too.
  EXPECT_EQ(comResultCheck(kImager, 0), RET_RUNNING);
  imager_scan("j", "]C0", "1");
  EXPECT_EQ(comResultCheck(kImager, 0), RET_RUNNING);
}

TEST_F(ComPorts, BuffersAreBounded) {
  open_imager();
  std::array<std::uint8_t, 8> out{};
  EXPECT_EQ(comResultGet(kImager, 2, 4, out.data()), ERR_SYS_RESOURCE_PB);
  EXPECT_EQ(comResultGet(kImager, 2, 6, nullptr), ERR_SYS_RESOURCE_PB);
  EXPECT_EQ(comReceiveMsgWait(kImager, 1, nullptr, 0, 4, out.data()), ERR_SYS_RESOURCE_PB);
  EXPECT_EQ(comReceiveMsgWait(kImager, 1, nullptr, 0, 8, nullptr), ERR_SYS_RESOURCE_PB);
  // Header and data must both fit: 4 + 5 is more than 8.
  EXPECT_EQ(comReceiveMsgWait(kImager, 5, nullptr, 0, 8, out.data()), ERR_SYS_RESOURCE_PB);
  EXPECT_EQ(comReceiveMsgWait(kImager, 0, nullptr, 0, 8, out.data()), ERR_SYS_RESOURCE_PB);
  EXPECT_EQ(comSendMsgReq(kImager, 3, nullptr), ERR_SYS_RESOURCE_PB);

  // A long menu list: sent bytes past 1024 and answer bytes past 1024 drop.
  std::string list;
  while (list.size() < 1100) list += "AB;";
  // The list is 367 pieces of 3 bytes, so 3 + 1101 = 1104 bytes are sent and 1024 kept. The 0x06
  // after each piece then makes the answer outgrow its own limit.
  send(kMenu + list);
  EXPECT_EQ(zuk::sim::imager_state().rx.actual_size, 1024u);
  const std::string answer = exchange();
  EXPECT_EQ(answer.size(), 1024u);
  EXPECT_EQ(answer.substr(0, 7), "AB\x06;AB\x06");

  ASSERT_EQ(comReceptionFlush(kImager), 0);
  activate();
  const std::string barcode(2000, '7');
  imager_scan("j", "]C0", barcode.c_str());
  // The four prefix bytes count towards the 1024, which leaves 1020 digits.
  EXPECT_EQ(exchange(), "j]C0" + barcode.substr(0, 1020));
}

}  // namespace
