/*
 * Checks the trace of card exchanges: the bytes recorded for a kind of command and status, and
 * their copy in a buffer of the caller. No payment runs here. The tests add exchanges by hand and
 * read back the last entry of the list, with the reader's current application set directly. A
 * buffer is attached either by pointer or through a registered handle named in a DF42 item, and
 * the flags then decide whether commands, responses or both are written to it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/simulator/simulation/emv_trace.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "tests/platforms/simulator/simulation/icc_test_cards.h"
#include "utils/common/module_state.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using zuk::sim::emv_trace;

class EmvTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk::reset_all_state();
    icc_test::use_cards({"card"});
    icc_insert("card");
    app = icc_list->apps;
    // No selection takes place in these tests, so the current application, from which recorded
    // bytes such as VERIFY's P2 are taken, is set by hand.
    zuk::sim::icc_reader().cur_app = app;
  }
  void TearDown() override { zuk::reset_all_state(); }

  // The last recorded exchange.
  Bytes command() const {
    // There must be an exchange in the list already, since count - 1 is the index.
    const auto& e = emv_trace().list[emv_trace().count - 1];
    return {e.cmd.begin(), e.cmd.begin() + e.cmdlen};
  }
  Bytes response() const {
    const auto& e = emv_trace().list[emv_trace().count - 1];
    return {e.rsp.begin(), e.rsp.begin() + e.rsplen};
  }
  Bytes buffered(std::size_t n) const { return {buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n)}; }

  // Registers the fixture's buffer under the given size, which may be less than its 512 bytes. A
  // handle of 0 counts as a failure.
  std::uint32_t registered(std::uint16_t size) {
    std::uint32_t handle = 0;
    EXPECT_EQ(amgEmvDebugBufferRegister(buffer.data(), size, &handle), 0);
    EXPECT_NE(handle, 0u);
    return handle;
  }

  // Seven bytes: flags, two of size and four of handle, high byte first. A size of 1024 is written
  // 04 00.
  static Bytes df42(std::uint8_t flags, std::uint16_t size, std::uint32_t handle) {
    return {flags,
            static_cast<std::uint8_t>(size >> 8),
            static_cast<std::uint8_t>(size),
            static_cast<std::uint8_t>(handle >> 24),
            static_cast<std::uint8_t>(handle >> 16),
            static_cast<std::uint8_t>(handle >> 8),
            static_cast<std::uint8_t>(handle)};
  }

  icc_app* app = nullptr;
  std::array<std::uint8_t, 512> buffer{};
};

// Leaves out the terminating zero, which must not end up in the expected bytes.
Bytes ascii(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(EmvTrace, CannedExchanges) {
  // Chosen to be recognisable: 40 has to come back as P1 of GENERATE AC, and the 5A set below as
  // the third byte of its response.
  app->txn.generate_ac_control = 0x40;
  app->txn.index = -1;  // no rule yet: VERIFY's P2 stays 00
  app->cid->value[0] = 0x5A;
  struct Case {
    int type;
    std::uint8_t sw1, sw2;
    Bytes cmd, rsp;
  };
  const Case cases[] = {
      {zuk::sim::kApduSelectPse, 0x90, 0x00, cat({{0x00, 0xA4, 0x04, 0x00, 0x0E}, ascii("1PAY.SYS.DDF01"), {0x00}}),
       cat({{0x6F, 0x1E, 0x84, 0x0E},
            ascii("1PAY.SYS.DDF01"),
            {0xA5, 0x0C, 0x88, 0x01, 0x01, 0x5F, 0x2D, 0x02, 'e', 'n', 0x9F, 0x11, 0x01, 0x01, 0x90, 0x00}})},
      {zuk::sim::kApduSelectPse, 0x6A, 0x82, cat({{0x00, 0xA4, 0x04, 0x00, 0x0E}, ascii("1PAY.SYS.DDF01"), {0x00}}),
       {0x6A, 0x82}},
      {zuk::sim::kApduReadRecord, 0x90, 0x00, {0x00, 0xB2, 0x01, 0x0C, 0x00},
       cat({{0x70, 0x1B, 0x61, 0x19, 0x4F, 0x07, 0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10, 0x50, 0x0B},
            ascii("VISA CREDIT"),
            {0x87, 0x01, 0x01, 0x90, 0x00}})},
      {zuk::sim::kApduGetProcessingOptions, 0x90, 0x00, {0x80, 0xA8, 0x00, 0x00, 0x02},
       {0x80, 0x0E, 0x5C, 0x00, 0x08, 0x01, 0x01, 0x00, 0x10, 0x01, 0x03, 0x00, 0x18, 0x01, 0x02, 0x01, 0x90, 0x00}},
      {zuk::sim::kApduGenerateAc, 0x90, 0x00, cat({{0x80, 0xAE, 0x40, 0x00, 0x0F}, Bytes(15, 0)}),
       {0x80, 0x12, 0x5A, 0x00, 0x01, 0x6F, 0xA9, 0x73, 0x14, 0x57, 0xF0,
        0xD4, 0x1D, 0x06, 0x01, 0x0A, 0x03, 0x90, 0x00, 0x00, 0x90, 0x00}},
      {zuk::sim::kApduVerify, 0x63, 0xC2, cat({{0x00, 0x20, 0x00, 0x00, 0x08}, Bytes(8, 0xFF)}), {0x63, 0xC2}},
  };
  // All cases run on the same list. The two for SELECT PSE differ only in status: 6A 82 leaves the
  // response with no data in front of it.
  for (const Case& c : cases) {
    AddApdu(c.type, c.sw1, c.sw2);
    EXPECT_EQ(command(), c.cmd) << c.type;
    EXPECT_EQ(response(), c.rsp) << c.type;
  }
  // The last case was VERIFY: five header bytes and an eight-byte PIN block.
  EXPECT_EQ(command().size(), 13u);
}

TEST_F(EmvTrace, VerifyNamesThePinOfTheCurrentRule) {
  // The test application's rules: 01 (plaintext PIN), 44 (enciphered), 1E (signature).
  for (const auto& [index, p2] : {std::pair{-1, 0x00}, {0, 0x80}, {1, 0x88}, {2, 0x00}, {3, 0x00}}) {
    // -1 stands before the first rule and 3 lies beyond the third. Both leave P2 at 00, as does
    // the signature rule at 2.
    app->txn.index = static_cast<std::int8_t>(index);
    AddApdu(zuk::sim::kApduVerify, 0x90, 0x00);
    EXPECT_EQ(command()[3], p2) << index;
  }
}

TEST_F(EmvTrace, SelectByAid) {
  const Bytes full{0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10};
  AddSelectAidApdu(full.data(), 7, app, 0x90, 0x00);
  EXPECT_EQ(command(), cat({{0x00, 0xA4, 0x04, 0x00, 0x07}, full, {0x00}}));
  EXPECT_EQ(response(), (Bytes{0x6F, 0x18, 0x84, 0x07, 0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10, 0xA5, 0x0D, 0x50,
                               0x04, 0x56, 0x49, 0x53, 0x41, 0x87, 0x01, 0x01, 0x9F, 0x11, 0x01, 0x01, 0x90, 0x00}));

  const Bytes rid{0xA0, 0x00, 0x00, 0x00, 0x03};
  // A shorter AID that finds an application is recorded with P2 02. The response is as long as for
  // the full AID: 2 + 24 + 2 = 28 bytes.
  AddSelectAidApdu(rid.data(), 5, app, 0x62, 0x83);
  EXPECT_EQ(command(), cat({{0x00, 0xA4, 0x04, 0x02, 0x05}, rid, {0x00}}));
  EXPECT_EQ(response().size(), 28u);
  // With 6A 81 the application is passed as before, yet P2 goes back to 00 and only the status is
  // answered. The case without an application looks the same.
  AddSelectAidApdu(rid.data(), 5, app, 0x6A, 0x81);
  EXPECT_EQ(command()[3], 0x00);
  EXPECT_EQ(response(), (Bytes{0x6A, 0x81}));
  AddSelectAidApdu(rid.data(), 5, nullptr, 0x6A, 0x82);
  EXPECT_EQ(command()[3], 0x00);
  EXPECT_EQ(response(), (Bytes{0x6A, 0x82}));
}

TEST_F(EmvTrace, ReportsIntoTheCallersBuffer) {
  // The first record alone needs 3 + 20 = 23 bytes. It is left out whole, not cut to 16.
  zuk::sim::emv_trace_set_buffer(buffer.data(), 16);
  AddApdu(zuk::sim::kApduSelectPse, 0x90, 0x00);
  EXPECT_EQ(buffered(16), Bytes(16, 0));  // the first record would reach the end

  zuk::sim::emv_trace_set_buffer(buffer.data(), buffer.size());
  AddApdu(zuk::sim::kApduReadRecord, 0x90, 0x00);
  // A record is a mark, two length bytes and the data: 80 for the command, 40 for the response.
  // That gives 3 + 5 + 3 + 31 = 42 bytes. The exchange added before the buffer was changed is not
  // repeated.
  EXPECT_EQ(buffered(5 + 31 + 6), cat({{0x80, 0x00, 0x05, 0x00, 0xB2, 0x01, 0x0C, 0x00, 0x40, 0x00, 0x1F}, response()}));
  // Full mode writes the list from its first exchange on, so the 20-byte SELECT PSE is back at the
  // front.
  SetFullDebug();
  FillDebugBuffer();
  EXPECT_EQ(buffered(3), (Bytes{0x80, 0x00, 0x14}));  // SELECT PSE first again
  // Partial mode starts the buffer over with the newest exchange: a five-byte command at the front
  // and the response's mark right behind it, at 8.
  SetPartialDebug();
  AddApdu(zuk::sim::kApduGetProcessingOptions, 0x90, 0x00);
  EXPECT_EQ(buffered(3), (Bytes{0x80, 0x00, 0x05}));
  EXPECT_EQ(buffer[3 + 5], 0x40);
}

TEST_F(EmvTrace, ExchangesBeyondTheThirtiethAreNotRecorded) {
  // One more than fits: the last is dropped and the count stays at the limit.
  for (int i = 0; i < 31; ++i) AddApdu(zuk::sim::kApduVerify, 0x90, 0x00);
  EXPECT_EQ(emv_trace().count, zuk::sim::kApduListSize);
  EmptyApduList();
  EXPECT_EQ(emv_trace().count, 0);
}

TEST_F(EmvTrace, DebugBufferByHandle) {
  const std::uint32_t handle = registered(64);
  // Flag 80 asks for commands only, and the size asked for, 1024, is cut to the 64 registered.
  zuk::sim::emv_trace_apply_df42(df42(0x80, 1024, handle));
  EXPECT_EQ(emv_trace().buffer, buffer.data());
  EXPECT_EQ(emv_trace().size, 64);  // no more than was registered
  AddApdu(zuk::sim::kApduReadRecord, 0x90, 0x00);
  // The command's record ends after eight bytes. The ninth is still zero, where a response would
  // have put its mark 40.
  EXPECT_EQ(buffered(9), (Bytes{0x80, 0x00, 0x05, 0x00, 0xB2, 0x01, 0x0C, 0x00, 0x00}));  // commands only

  // Six bytes, or a handle nobody registered, switch the trace off.
  zuk::sim::emv_trace_apply_df42(Bytes{0xC0, 0x04, 0x00, 0, 0, 0});
  EXPECT_EQ(emv_trace().buffer, nullptr);
  EXPECT_EQ(emv_trace().flags, 0);
  // One above the only handle given out, so it belongs to nobody. The buffer attached before must
  // not stay in use.
  zuk::sim::emv_trace_apply_df42(df42(0xC0, 32, handle + 1));
  EXPECT_EQ(emv_trace().buffer, nullptr);

  // Freeing the buffer the trace writes into switches it off.
  zuk::sim::emv_trace_apply_df42(df42(0xC0, 32, handle));
  EXPECT_EQ(emv_trace().size, 32);
  EXPECT_EQ(amgEmvDebugBufferUnregister(handle), 0);
  EXPECT_EQ(emv_trace().buffer, nullptr);
  EXPECT_EQ(amgEmvDebugBufferUnregister(handle), ERR_INVALID_HANDLE);
  // Naming the freed handle once more must not bring the buffer back.
  zuk::sim::emv_trace_apply_df42(df42(0xC0, 32, handle));
  EXPECT_EQ(emv_trace().buffer, nullptr);
}

TEST_F(EmvTrace, RegistrationLimits) {
  std::uint32_t handle = 0;
  EXPECT_EQ(amgEmvDebugBufferRegister(nullptr, 10, &handle), ERR_INVALID_PARAMETER);
  EXPECT_EQ(amgEmvDebugBufferRegister(buffer.data(), 0, &handle), ERR_INVALID_PARAMETER);
  std::array<std::uint32_t, 4> handles{};
  // Four registrations are the limit. They may share one buffer, as they do here.
  for (auto& h : handles) h = registered(8);
  EXPECT_EQ(amgEmvDebugBufferRegister(buffer.data(), 8, &handle), ERR_SYS_RESOURCE_PB);
  // Giving one back makes room for exactly one more, which then has to get a new number.
  EXPECT_EQ(amgEmvDebugBufferUnregister(handles[1]), 0);
  EXPECT_EQ(amgEmvDebugBufferRegister(buffer.data(), 8, &handle), 0);
  for (const std::uint32_t h : handles) EXPECT_NE(handle, h);  // never a stale handle again
}

}  // namespace
