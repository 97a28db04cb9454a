/*
 * Checks the simulated message exchange byte by byte, along with a set of calls whose answers are
 * fixed. A sent request is held in the shared state until a receive call answers it by its id and
 * clears it, so sends and receives have to alternate. The state outlives a test, so the fixture
 * resets it before each one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platforms/simulator/simulation/gma_state.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class Gma : public ::testing::Test {
 protected:
  void SetUp() override { zuk::sim::gma_state().reset(); }

  // Sends a bare 8-byte header with no payload; the id alone decides the reply.
  static int send(std::uint32_t id) {
    gmaStructHeader_t header{};
    gmaMsgGenerateHeader(&header, id, 0);
    const auto bytes = zuk::sim::serialize_gma_header(header);
    return gmaPgMsgSendMsg(0, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  }
};

// Ids are little-endian and one above their request: D1 07 is 2001, the reply to 2000. The length
// counts only what follows the 8-byte header, so 0x14 is 20 of the 28 bytes, and 4 of the 12 in
// the connect reply.
TEST_F(Gma, RepliesAreExactBytes) {
  const auto name = zuk::sim::make_pg_name_reply();
  static_assert(sizeof(name) == 28);
  EXPECT_EQ(Bytes(name.begin(), name.end()),
            (Bytes{0xD1, 0x07, 0x00, 0x00, 0x14, 0x00, 0xFE, 0x00, 0x00, 'c', 'o', 'm', 'm', 'E',
                   't',  'h',  0,    0,    0,    0,    0,    0,    0,    0,    0,   0,   0,   0}));

  const auto conn = zuk::sim::make_start_connect_reply();
  static_assert(sizeof(conn) == 12);
  EXPECT_EQ(Bytes(conn.begin(), conn.end()),
            (Bytes{0xD3, 0x07, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}));
}

TEST_F(Gma, GeneratesHeaders) {
  // Starts with ones so that a field left unwritten would show.
  gmaStructHeader_t header{1, 1, 1, 1};
  // The size of 99 is not used for id 2000, whose length is 4. For id 2002 the size does count: 4
  // gives a length of 8.
  ASSERT_EQ(gmaMsgGenerateHeader(&header, 2000, 99), 0);
  EXPECT_EQ(zuk::sim::serialize_gma_header(header), (std::array<std::uint8_t, 8>{0xD0, 0x07, 0, 0, 4, 0, 254, 0}));
  ASSERT_EQ(gmaMsgGenerateHeader(&header, 2002, 4), 0);
  EXPECT_EQ(header.id, 2002u);
  EXPECT_EQ(header.length, 8);
}

TEST_F(Gma, NameRequestGetsTheNameReplyOnce) {
  ASSERT_EQ(send(2000), 0);
  std::uint8_t* reply = nullptr;
  ASSERT_EQ(gmaPgMsgReceiveMsg(nullptr, &reply, nullptr, 0), 0);
  const auto expected = zuk::sim::make_pg_name_reply();
  EXPECT_EQ(Bytes(reply, reply + 28), Bytes(expected.begin(), expected.end()));
  // The first receive used up the request, so a second finds nothing to answer.
  EXPECT_EQ(gmaPgMsgReceiveMsg(nullptr, &reply, nullptr, 0), GMA_PG_MSG_TIMEOUT);
}

TEST_F(Gma, ConnectRequestGetsTheConnectReply) {
  ASSERT_EQ(send(2002), 0);
  std::uint8_t* reply = nullptr;
  ASSERT_EQ(gmaPgMsgReceiveMsg(nullptr, &reply, nullptr, 0), 0);
  const auto expected = zuk::sim::make_start_connect_reply();
  EXPECT_EQ(Bytes(reply, reply + 12), Bytes(expected.begin(), expected.end()));
}

TEST_F(Gma, OneRequestAtATime) {
  ASSERT_EQ(send(2000), 0);
  // The first request is still unanswered, so another is refused even though its id is a known
  // one.
  EXPECT_EQ(send(2002), GMA_PG_MSG_INTERNAL_ERROR);
}

TEST_F(Gma, UnknownRequestTimesOutAndIsCleared) {
  ASSERT_EQ(send(1234), 0);
  std::uint8_t dummy = 0;
  // Points at a real byte first, so that the null seen afterwards must have been written by the
  // call.
  std::uint8_t* reply = &dummy;
  EXPECT_EQ(gmaPgMsgReceiveMsg(nullptr, &reply, nullptr, 0), -4);
  EXPECT_EQ(reply, nullptr);
  // Succeeds only because the failed receive also cleared the pending request.
  EXPECT_EQ(send(2000), 0);
}

TEST_F(Gma, MessageTooShortForAnIdIsRefused) {
  // The first two bytes of id 2000, which takes four in the header.
  const std::uint8_t two[] = {0xD0, 0x07};
  EXPECT_EQ(gmaPgMsgSendMsg(0, two, 2), ERR_INVALID_PARAMETER);
  EXPECT_EQ(gmaPgMsgSendMsg(0, nullptr, 8), ERR_INVALID_PARAMETER);
  // A refused message must not count as pending, or it would block the next send.
  EXPECT_EQ(zuk::sim::gma_state().g_is_request, 0);
}

TEST_F(Gma, FixedAnswers) {
  // The outputs start with values other than the expected ones, which proves that the calls write
  // them.
  std::uint32_t handle = 9;
  EXPECT_EQ(gmaPgMsgOpenComm("commEth", &handle), 0);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(gmaPgMsgCloseComm(handle), 0);
  std::uint8_t level = 0, rssi = 0, status = 0;
  EXPECT_EQ(gmaInqPorBattLevel(&level), 0);
  EXPECT_EQ(level, 50);
  EXPECT_EQ(gmaInqGsmSignLevel(&rssi, &status), 0);
  EXPECT_EQ(rssi, 20);
  EXPECT_EQ(status, 1);
  std::int16_t gprs = 1, gsm = 1;
  EXPECT_EQ(gmaInqGsmLastErrors(&gprs, &gsm), 0);
  EXPECT_EQ(gprs, 0);
  EXPECT_EQ(gsm, -3);
  smfCommConfigSMF_t config{};
  EXPECT_EQ(smfCommConfigSMF(&config), 0);
  EXPECT_EQ(smfCommStart(0), 0);
  EXPECT_EQ(gmaMsgEmvAid(nullptr), 0);
  EXPECT_EQ(gmaMsgAddEmvAidDel(nullptr), 0);
  EXPECT_EQ(gmaInqGsmSignUpdate(), 0);
}

}  // namespace
