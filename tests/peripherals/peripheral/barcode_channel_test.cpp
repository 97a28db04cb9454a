// The barcode channel on the simulated imager of a model 8550, scans made
// through the imager's own hook.
#include <string>

#include "platforms/simulator/simulation/api/com.h"
#include "platforms/simulator/simulation/imager.h"
#include "platforms/terminal/async/barcode.h"
#include "tests/peripherals/peripheral/periph_fixture.h"

namespace {

class BarcodeChannel : public PeripheralTest {
 protected:
  void SetUp() override {
    PeripheralTest::SetUp();
    terminal(kmap15, false);
    terminal_info.capabilities |= HW_IMAGER;
    // Opening the channel fails without a parser init, so each test starts with one that succeeds.
    barcode_parser_init.install(+[] { return 0; });
  }

  static async_per_obj* channel() { return GetAsyncPerObjByMask(ASYNC_BARCODE); }

  static std::string text(const async_res& res) {
    // Built from pointer and length, so the data needs no terminator.
    return std::string(reinterpret_cast<const char*>(res.data.bin.bin), res.data.bin.len);
  }

  // Asks as the central wait does, then polls the channel.
  static int get(async_res* res) { return channel()->get(channel(), res); }
};

TEST_F(BarcodeChannel, OpenRunsTheParsersInit) {
  barcode_parser_init.install(nullptr);
  // With no init installed the open fails; the channel is closed before the next try.
  EXPECT_EQ(channel()->open(channel()), ASYNC_ERR);
  channel()->close(channel());
  barcode_parser_init.install(+[] { return 0; });
  EXPECT_EQ(channel()->open(channel()), 0);
  EXPECT_EQ(channel()->open(channel()), 0);  // already open
  channel()->close(channel());
  terminal_info.capabilities &= ~HW_IMAGER;
  // A terminal without an imager is no error: open gives 0 but leaves the port handle at 0.
  EXPECT_EQ(channel()->open(channel()), 0);
  EXPECT_EQ(g_com_handle, 0u);  // no imager: nothing opened
}

TEST_F(BarcodeChannel, PortTakenGivesOpenError) {
  std::uint32_t com1 = 0;
  // The test holds the imager's port itself, so the channel cannot get it.
  ASSERT_EQ(comOpen("COM1", &com1), 0);
  EXPECT_EQ(channel()->open(channel()), ASYNC_ERR_OPEN);
  comClose(com1);
}

TEST_F(BarcodeChannel, EachScanIsOneResult) {
  // No open comes first: the request opens the channel by itself.
  ASSERT_EQ(channel()->req(channel()), ASYNC_PENDING);
  async_res res{};
  // This poll is needed before the scan: it lets the imager take the activation in, and a scan
  // made while it is not active is lost.
  EXPECT_EQ(get(&res), ASYNC_PENDING);
  imager_scan("j", "]C0", "12345");
  ASSERT_EQ(get(&res), ASYNC_GET_RESULT);
  EXPECT_EQ(res.type, ASYNC_RES_IMG);
  // The result is the code letter, the three-character symbology mark and the data, joined without
  // separators.
  EXPECT_EQ(text(res), "j]C012345");
  // Asked again on the open channel, a second scan is not lost.
  ASSERT_EQ(channel()->req(channel()), ASYNC_PENDING);
  EXPECT_EQ(get(&res), ASYNC_PENDING);
  imager_scan("d", "]E0", "4006381333931");
  ASSERT_EQ(get(&res), ASYNC_GET_RESULT);
  EXPECT_EQ(text(res), "d]E04006381333931");
}

TEST_F(BarcodeChannel, TheCentralWaitReportsTheScan) {
  ASSERT_EQ(peripheral_init(1), 0);
  pump.during_wait = [](int w) {
    // The scan comes at the third wait, when the imager has already been activated by the earlier
    // ones.
    if (w == 3) imager_scan("j", "]C0", "12345");
  };
  const async_res res = wait(ASYNC_BARCODE | ASYNC_KEYBOARD, 0);
  EXPECT_EQ(res.type, ASYNC_RES_IMG);
  EXPECT_EQ(text(res), "j]C012345");
  EXPECT_EQ(channel()->need_req, 1u);
  pump.during_wait = [base = pump.waits](int w) {
    // Counted from the waits already made, as the count does not start again with a new wait.
    if (w == base + 2) imager_scan("k", "]C0", "9");
  };
  EXPECT_EQ(text(wait(ASYNC_BARCODE, 0)), "k]C09");
  peripheral_close(1);
}

TEST_F(BarcodeChannel, CancelDeactivatesTheImager) {
  ASSERT_EQ(channel()->req(channel()), ASYNC_PENDING);
  async_res res{};
  ASSERT_EQ(get(&res), ASYNC_PENDING);  // the imager took the activation in
  EXPECT_TRUE(zuk::sim::imager_state().trigger_on);
  // Cleared by hand, so that the 1 below can only come from the cancel.
  channel()->need_req = 0;
  EXPECT_EQ(channel()->cancel(channel()), 0);
  // The trigger is off as soon as cancel returns, with no further poll.
  EXPECT_FALSE(zuk::sim::imager_state().trigger_on);
  EXPECT_EQ(channel()->need_req, 1u);
  imager_scan("j", "]C0", "1");  // not scanning: lost
  ASSERT_EQ(channel()->req(channel()), ASYNC_PENDING);
  // The lost scan must not turn up late once the imager is active again.
  EXPECT_EQ(get(&res), ASYNC_PENDING);
}

TEST_F(BarcodeChannel, ReopensAfterClose) {
  ASSERT_EQ(channel()->open(channel()), 0);
  channel()->close(channel());
  // The handle must go back to 0, or the next open could take the port for open.
  EXPECT_EQ(g_com_handle, 0u);
  ASSERT_EQ(channel()->open(channel()), 0);
  ASSERT_EQ(channel()->req(channel()), ASYNC_PENDING);
  async_res res{};
  ASSERT_EQ(get(&res), ASYNC_PENDING);
  imager_scan("j", "]C0", "12345");
  ASSERT_EQ(get(&res), ASYNC_GET_RESULT);
  // "j" is 1 character, "]C0" is 3 and "12345" is 5, which makes 9.
  EXPECT_EQ(res.data.bin.len, 9u);
  channel()->close(channel());
}

}  // namespace
