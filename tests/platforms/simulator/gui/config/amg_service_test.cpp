/*
 * Drives the amg calls against an AmgHandler that is loaded from the document below and installed
 * as the global message service. The handler picks its messages by the variable cvbr.current_uri,
 * so go_to decides what the next amgReceive hands out. Received messages are taken apart with
 * iomsg_parse, while sent ones come back as text through the showSendData signal and collect in
 * shown_. The fixture needs the variable library up before it declares the variable, and takes the
 * service away before the handler goes.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platforms/simulator/gui/amg_handler.h"
#include "platforms/simulator/simulation/api/amg.h"
#include "tests/varlib/varlib_fixture.h"
#include "utils/common/common_globals.h"
#include "utils/cvmsg/varlist.h"

namespace {

// The screens serve one test or more each. Those in "faulty" all pass the checks at loading, which
// look at the form of a value; the first two fail only when the message is built. The {big} mark
// is filled in by SetUp.
constexpr char kScreens[] = R"(<amg>
  <screen name="first">
    <message timeout="-1"><var name="A" type="string" value="a"/></message>
    <message timeout="0"><var name="B" type="integer" value="7"/></message>
  </screen>
  <screen name="late"><message timeout="3000"><var name="L" type="string" value="l"/></message></screen>
  <screen name="bare"><message timeout="0"/></screen>
  <screen name="faulty">
    <message timeout="0"><var name="Big" type="opaque" value="{big}"/></message>
    <message timeout="0"><var name="D" type="date" value="2012-13-40 10:00:00"/></message>
    <message timeout="0"><var name="Good" type="date" value="2012-05-24 7:3:9"/></message>
    <message timeout="0"><var name="O" type="opaque" value="q8&#10;  0="/></message>
    <message timeout="0"><var name="E" type="opaque" value=""/></message>
  </screen>
  <screen name="shown">
    <message timeout="-1"><var name="K" type="opaque" value="q80="/><var name="S" type="string" value="x y"/></message>
    <message timeout="25"/>
    <message timeout="0"><var name="K" type="opaque" value=""/><var name="N" type="integer" value="1"/></message>
  </screen>
</amg>)";

// The names of a received message's variables, and their string values.
struct Decoded {
  std::vector<std::string> names;
  std::vector<std::string> strings;
};

Decoded decode(const amgMsg_t& msg) {
  Decoded out;
  // A message without variables has length 0 and nothing to parse.
  if (msg.msgLength == 0) return out;
  const int rc = iomsg_parse(
      msg.msg, msg.msgLength,
      [](const char* name, io_variable_type type, const void* value, unsigned, void* user) {
        // The callback captures nothing, so that it can be passed as a plain function pointer; its
        // results travel through the user argument.
        auto* d = static_cast<Decoded*>(user);
        d->names.emplace_back(name);
        if (type == IO_VAR_STRING) d->strings.emplace_back(static_cast<const char*>(value));
      },
      &out);
  // The parser returns how many bytes it used, so this also shows that msgLength has no surplus.
  // It is EXPECT because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(rc, static_cast<int>(msg.msgLength));
  return out;
}

class AmgService : public VarlibTest {
 protected:
  void SetUp() override {
    VarlibTest::SetUp();
    std::string xml = kScreens;
    // The 5 is the length of {big}. 700 characters of base64 are 175 groups of four, which decode
    // to 175 * 3 = 525 bytes.
    xml.replace(xml.find("{big}"), 5, std::string(700, 'A'));
    std::ofstream("amg.xml") << xml;
    ASSERT_TRUE(handler_.loadConfig("amg.xml"));
    // go_to only writes the variable, so it has to be declared here; every test starts on the
    // screen "first".
    ASSERT_EQ(0, declare_string(system_scope, "cvbr.current_uri", "first"));
    sim_set_message_service(&handler_);
    // A connection to a plain function object runs directly, so shown_ is already filled when
    // amgSend returns.
    QObject::connect(&handler_, &AmgHandler::showSendData, [this](const QString& text) { shown_.push_back(text); });
  }
  void TearDown() override {
    // The global pointer refers to a member of this fixture and must be cleared before that member
    // is destroyed.
    sim_set_message_service(nullptr);
    VarlibTest::TearDown();
  }

  // A failed ASSERT leaves only this function; the calling test goes on.
  static void go_to(const char* screen) { ASSERT_EQ(0, VarlibWrite(system_scope, "cvbr.current_uri", screen)); }

  // The first variable's name of the next message, or the code.
  static std::string next(std::int32_t timeout) {
    amgMsg_t msg{};
    const std::int16_t rc = amgReceive(timeout, &msg);
    if (rc != 0) return std::to_string(rc);
    const Decoded d = decode(msg);
    return d.names.empty() ? "(none)" : d.names.front();
  }

  AmgHandler handler_;
  std::vector<QString> shown_;
};

TEST_F(AmgService, HandsOutTheScreensMessagesOncePerVisit) {
  // 0 means that a message is waiting, 2 that there is none.
  EXPECT_EQ(amgCheckQueue(0), 0);
  EXPECT_EQ(next(AMG_INFINITE), "A");
  EXPECT_EQ(next(AMG_INFINITE), "B");
  EXPECT_EQ(next(AMG_INFINITE), "-4354");
  go_to("elsewhere");
  EXPECT_EQ(amgCheckQueue(0), 2);
  go_to("first");
  // Coming back to a screen starts its messages again from the first.
  EXPECT_EQ(next(AMG_INFINITE), "A");
}

TEST_F(AmgService, AScreenWithoutMessagesAnswersByTimeout) {
  go_to("none");
  EXPECT_EQ(amgCheckQueue(0), 2);
  // With nothing to hand out, the code depends on the wait: -4356 for none, -4355 for a limited
  // one and -4354 for an endless one.
  EXPECT_EQ(next(0), "-4356");
  EXPECT_EQ(next(500), "-4355");
  EXPECT_EQ(next(AMG_INFINITE), "-4354");
}

TEST_F(AmgService, AMessageLaterThanTheWaitIsLost) {
  go_to("late");
  // The message is due after 3000 and the wait is only 1000, so the call times out. The message is
  // used up all the same, as the next call shows.
  EXPECT_EQ(next(1000), "-4355");
  EXPECT_EQ(next(AMG_INFINITE), "-4354");
  // A wait equal to the message's own timeout is enough, and a wait of 0 gets the message too. The
  // detour over "first" makes each pass a new visit, since "late" has just one message.
  for (const std::int32_t timeout : {3000, 0, AMG_INFINITE}) {
    go_to("first");
    EXPECT_EQ(amgCheckQueue(0), 0);
    go_to("late");
    EXPECT_EQ(next(timeout), "L") << timeout;
  }
}

TEST_F(AmgService, ANegativeTimeoutOtherThanInfiniteLeavesTheQueue) {
  EXPECT_EQ(next(-5), "-4354");
  // The refused call took nothing: A is still first in line.
  EXPECT_EQ(next(0), "A");
}

TEST_F(AmgService, AMessageWithoutVariablesHasNoLength) {
  go_to("bare");
  amgMsg_t msg{};
  // Values other than zero beforehand show which fields amgReceive writes: length and type are
  // reset, receiverPid is left alone.
  msg.msgType = 9;
  msg.msgLength = 99;
  msg.receiverPid = 5;
  ASSERT_EQ(amgReceive(AMG_INFINITE, &msg), 0);
  EXPECT_EQ(msg.msgLength, 0u);
  EXPECT_EQ(msg.msgType, 0u);
  EXPECT_EQ(msg.receiverPid, 5);
}

TEST_F(AmgService, AnswersThatDoNotConvertOrFitAreDropped) {
  go_to("faulty");
  EXPECT_EQ(next(AMG_INFINITE), "-4354");  // 525 bytes of opaque
  EXPECT_EQ(next(AMG_INFINITE), "-4354");  // month 13
  // The two failed calls each used up their message, so the third is next. Its one-digit time
  // parts, the blanks inside O and the empty opaque E all convert.
  EXPECT_EQ(next(0), "Good");
  EXPECT_EQ(next(0), "O");
  EXPECT_EQ(next(0), "E");
}

TEST_F(AmgService, NullRecordsAreRefused) {
  EXPECT_EQ(amgSend("APP", nullptr), ERR_INVALID_PARAMETER);
  EXPECT_EQ(amgSendId(3, nullptr), ERR_INVALID_PARAMETER);
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(amgReceive(AMG_INFINITE, nullptr), AMG_ERR_SYSTEM);
  // The null call did not use up a message.
  EXPECT_EQ(next(AMG_INFINITE), "A");
}

TEST_F(AmgService, WithoutTheServiceEveryCallButTheContentFails) {
  sim_set_message_service(nullptr);
  amgMsg_t msg{};
  EXPECT_EQ(amgSend("APP", &msg), AMG_ERR_SYSTEM);
  EXPECT_EQ(amgSendId(1, &msg), AMG_ERR_SYSTEM);
  EXPECT_EQ(amgReceive(0, &msg), AMG_ERR_SYSTEM);
  EXPECT_EQ(amgCheckQueue(0), AMG_ERR_SYSTEM);
  contentInfo_t content{};
  // The content does not come from the service, so it is still answered.
  EXPECT_EQ(amgGetContent(&content, 1), 1);
}

TEST_F(AmgService, ContentIsOneComponent) {
  contentInfo_t content[2]{};
  // The fill pattern reveals writes: a 16-bit type that nobody touched reads 0x5A5A.
  std::memset(content, 0x5A, sizeof content);
  EXPECT_EQ(amgGetContent(content, 0), AMG_ERR_MEMORY_SPACE);
  EXPECT_EQ(content[0].type, 0x5A5A);
  // No room and no array get the same answer, even though the count here would suffice.
  EXPECT_EQ(amgGetContent(nullptr, 2), AMG_ERR_MEMORY_SPACE);
  ASSERT_EQ(amgGetContent(content, 2), 1);
  EXPECT_EQ(content[0].type, 3);
  EXPECT_STREQ(content[0].fileName, "WW005K003150");
  EXPECT_EQ(content[0].codeFileNumber, 0);
  EXPECT_EQ(content[1].type, 0x5A5A);
}

TEST_F(AmgService, DescribesTheNextAnswer) {
  go_to("shown");
  EXPECT_EQ(amgCheckQueue(0), 0);
  // The description does not use up the message, which the next call still receives. The opaque
  // q80= is shown as its bytes: the characters stand for 42, 60 and 52, whose bits 101010 111100
  // 110100 give ab and cd.
  EXPECT_EQ(handler_.showReceivedMessage(),
            "amgReceive timeout = AMG_INFINITE\n"
            "    \"K\":opaque = \"ab cd\"\n"
            "    \"S\":string = \"x y\"\n");
  EXPECT_EQ(next(AMG_INFINITE), "K");
  EXPECT_EQ(handler_.showReceivedMessage(), "amgReceive timeout = 25\n    no variables\n");
  EXPECT_EQ(next(AMG_INFINITE), "(none)");
  // The empty opaque ends the description before N is reached, yet the message itself is still
  // handed out.
  EXPECT_EQ(handler_.showReceivedMessage(),
            "amgReceive timeout = 0\n"
            "    \"K\":opaque = \nerror while processing\n");
  EXPECT_EQ(next(AMG_INFINITE), "K");
  EXPECT_EQ(handler_.showReceivedMessage(), "no messages for amgReceive\n");
}

// A message built as the browser builds it.
struct Built {
  amgMsg_t msg{};
  // Appends one variable. msgLength serves as the write position: iomsg_put starts there and
  // returns the new end, or a value that is not positive when it fails.
  void put(const char* name, io_variable_type type, const void* value) {
    const int end = iomsg_put(msg.msg, AMG_MSG_SIZE, msg.msgLength, name, type, value);
    ASSERT_GT(end, 0);
    msg.msgLength = static_cast<std::uint32_t>(end);
  }
};

std::string hex_pairs(int from, int to) {
  std::string text;
  // Two digits, the space and the terminator.
  char pair[4];
  for (int b = from; b < to; ++b) {
    std::snprintf(pair, sizeof pair, "%02x ", b);
    text += pair;
  }
  return text;
}

TEST_F(AmgService, SentMessagesAreShownDecoded) {
  Built built;
  const std::int32_t n = 42;
  const char* s = "abc";
  built.put("N", IO_VAR_INT, &n);
  // A string is passed as the address of its pointer, whereas the parser hands back the characters
  // themselves.
  built.put("S", IO_VAR_STRING, &s);
  EXPECT_EQ(amgSend("APP", &built.msg), 0);
  EXPECT_EQ(amgSendId(77, &built.msg), 0);
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0], "amgSend to APP:\n    \"N\":integer = \"42\"\n    \"S\":string = \"abc\"\n");
  EXPECT_TRUE(shown_[1].startsWith("amgSendId to 77:\n    \"N\""));
}

TEST_F(AmgService, OpaquesAndDatesReadably) {
  std::uint8_t bytes[33];
  for (int i = 0; i < 33; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  const tml_opaque o32{32, bytes};
  const tml_opaque o33{33, bytes};
  tml_datetime date{};
  date.year = 2012;
  date.month = 5;
  date.day = 24;
  date.hours = 7;
  date.min = 3;
  date.sec = 9;
  Built built;
  built.put("K", IO_VAR_OPAQUE, &o32);
  built.put("L", IO_VAR_OPAQUE, &o33);
  built.put("D", IO_VAR_DATE, &date);
  EXPECT_EQ(amgSend("A", &built.msg), 0);
  const std::string all = hex_pairs(0, 33);
  ASSERT_EQ(shown_.size(), 1u);
  // Up to 32 bytes stand in quotes on one line: 32 pairs of 3 characters are 96, less the last
  // space 95. With 33 the quotes go and the bytes break after 32, so the first line keeps its
  // space and 20, the hexadecimal 32, stands alone.
  EXPECT_EQ(shown_[0].toStdString(), "amgSend to A:\n    \"K\":opaque = \"" + hex_pairs(0, 32).substr(0, 95) +
                                         "\"\n    \"L\":opaque = \n" + all.substr(0, 96) + "\n20\n" +
                                         "    \"D\":date = \"2012-05-24 07:03:09\"\n");
}

TEST_F(AmgService, MessagesThatDoNotDecodeShowTheHeadAlone) {
  Built built;
  const std::int32_t n = 1;
  built.put("N", IO_VAR_INT, &n);
  // Changed in copies, so each message has one fault only: here a single flipped bit, below a
  // length one past the buffer.
  amgMsg_t broken = built.msg;
  broken.msg[4] ^= 1;  // check value
  amgMsg_t too_long = built.msg;
  too_long.msgLength = AMG_MSG_SIZE + 1;
  EXPECT_EQ(amgSend("X", &broken), AMG_ERR_SYSTEM);
  EXPECT_EQ(amgSendId(-3, &too_long), AMG_ERR_SYSTEM);
  // The head is shown even though both calls return an error.
  EXPECT_EQ(shown_, (std::vector<QString>{"amgSend to X:\n", "amgSendId to -3:\n"}));
}

}  // namespace
