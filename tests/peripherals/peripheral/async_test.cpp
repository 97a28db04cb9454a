/*
 * Exercises the table of asynchronous device channels and the central wait that runs over it. A
 * test picks a key map, calls peripheral_init and then waits on a mask of channels, while device
 * events are fed in from pump.during_wait, which is called with a running count of waits. When one
 * channel answers, the requests of the others in the mask are cancelled, and need_req at 1 marks a
 * channel to be asked again. Helpers for keys and smart cards, which use the same channels, are
 * checked for their error codes before init, after close and without a device.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "peripherals/timers/timers.h"
#include "platforms/simulator/simulation/api/mag.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "platforms/terminal/async/async_channels.h"
#include "tests/peripherals/peripheral/periph_fixture.h"
#include "tests/platforms/simulator/simulation/icc_test_cards.h"

namespace {

using zuk::sim::test_hooks::smc_answers;

}  // namespace

TEST(AsyncTable, IndexesOutsideTheTableGiveNull) {
  EXPECT_EQ(GetAsyncPerObj(7), nullptr);
  EXPECT_EQ(GetAsyncPerObj(-1), nullptr);
  const char* names[] = {"keyboard", "barcode", "magcard", "signature", "SmartCard", "timers", "touchscreen"};
  // Each type is a single bit, and the bits do not follow the table's order: index 4 has 8, index
  // 6 has 2. An index therefore cannot be worked out from a mask by counting bits.
  const int types[] = {1, 16, 4, 32, 8, 64, 2};
  for (int i = 0; i < 7; ++i) {
    ASSERT_NE(GetAsyncPerObj(i), nullptr);
    EXPECT_STREQ(GetAsyncPerObj(i)->name, names[i]);
    EXPECT_EQ(GetAsyncPerObj(i)->type, types[i]);
    EXPECT_EQ(GetAsyncPerObjByMask(static_cast<std::uint32_t>(types[i])), GetAsyncPerObj(i));
  }
  // 3 is the keyboard's 1 and the touch screen's 2 together; a mask of two channels finds no
  // entry, not the first match.
  EXPECT_EQ(GetAsyncPerObjByMask(3), nullptr);
}

TEST_F(PeripheralTest, KeyMapsOfTheTerminal) {
  // One raw code gives different keys on different keypads: 60 becomes 129 on kmap15, 130 on
  // kmap15_4lateral and 139 on kmapNONE. Codes such as 53 and 200 come through unchanged.
  struct Case {
    KeyMappingMode mode;
    int raw;
    int key;
  } cases[] = {
      {kmap15_2function_1scroll, 69, 138}, {kmap15_2function_1scroll, 64, 134}, {kmap15_2function_1scroll, 71, 129},
      {kmap15, 60, 129},                   {kmap15, 63, 130},                   {kmap15_3function, 66, 134},
      {kmap15_4lateral, 60, 130},          {kmapNONE, 60, 139},                 {kmap_ict, 58, 138},
      {kmap15, 53, 53},                    {kmap15, 72, 148},                   {kmap15, 200, 200},
  };
  for (const Case& c : cases) {
    // The mapping remembers the key before, so each case starts afresh; the key map is set after
    // the restart.
    zuk_test::power_cycle();
    terminal_info.keymap = c.mode;
    EXPECT_EQ(map_key_code(c.raw), c.key) << int{c.mode} << " " << c.raw;
  }
}

TEST_F(PeripheralTest, DoublePressedStopIs254) {
  terminal_info.keymap = kmap15;
  EXPECT_EQ(map_key_code(61), 137);
  // The result depends on the call before: raw 61 straight after raw 61 gives 254 in place of 137.
  EXPECT_EQ(map_key_code(61), 254);
  EXPECT_EQ(map_key_code(50), 50);
  EXPECT_EQ(map_key_code(61), 137);  // another key between breaks it
}

TEST_F(PeripheralTest, TimeoutZeroWaitsForeverAndAllOnesChecksOnce) {
  terminal(kmap15, false);
  ASSERT_EQ(peripheral_init(1), 0);
  // All ones is not a very long time: with no key there, the wait looks once and gives up.
  EXPECT_EQ(AsyncResWait(ASYNC_KEYBOARD, 0xFFFFFFFF), ASYNC_WAIT_TIMEOUT);
  pump.during_wait = [](int w) {
    // The key comes only at wait 40, to show that time 0 sets no limit. The count must still be
    // below 40 when the wait starts, or it would never end.
    if (w == 40) sim_key_pressed(0, 0x35);
  };
  ASSERT_EQ(GetAsyncPerObj(0)->req(GetAsyncPerObj(0)), ASYNC_PENDING);
  // The answer carries the channel's type above the low byte: type 1 shifted by 8 is 256, plus 2
  // makes 258.
  EXPECT_EQ(AsyncResWait(ASYNC_KEYBOARD, 0), 2 | (1 << 8));
}

TEST_F(PeripheralTest, KeyDuringKeyboardAndTouchWaitCancelsTheTouchRequest) {
  terminal(kmap15_2function_1scroll, true);
  ASSERT_EQ(peripheral_init(1), 0);
  pump.during_wait = [](int w) {
    if (w == 1) sim_key_pressed(0, 69);
  };
  const async_res res = wait(ASYNC_KEYBOARD | ASYNC_TOUCHSCREEN, 100);
  EXPECT_EQ(res.type, ASYNC_RES_KEY);
  EXPECT_EQ(res.data.key_codes[0], 138);
  EXPECT_EQ(res.data.key_codes[1], 138);
  EXPECT_EQ(GetAsyncPerObjByMask(ASYNC_KEYBOARD)->need_req, 1u);
  // The touch request was still out when the key came. Unless it is cancelled and marked here, the
  // next wait would not ask for it again.
  EXPECT_EQ(GetAsyncPerObjByMask(ASYNC_TOUCHSCREEN)->need_req, 1u);
  // Both are asked again: a touch now ends the next wait.
  pump.during_wait = [base = pump.waits](int w) {
    // The count runs on from the first wait, so base + 1 is the first look of the second one.
    if (w == base + 1) sim_touch_scr_event(0, 10, 20, 1);
  };
  const async_res touch = wait(ASYNC_KEYBOARD | ASYNC_TOUCHSCREEN, 100);
  EXPECT_EQ(touch.type, ASYNC_RES_TOUCH);
  EXPECT_EQ(GetAsyncPerObjByMask(ASYNC_KEYBOARD)->need_req, 1u);
}

// A click is one touch: its press, where it was. The release that follows
// is no touch of its own, so that the screen the press leads to does not
// take it for a tap at the corner, even while the coordinates are asked
// for without end, as a signature capture leaves them.
TEST_F(PeripheralTest, AClickIsOneTouch) {
  terminal(kmap15_2function_1scroll, true);
  ASSERT_EQ(peripheral_init(1), 0);
  ASSERT_EQ(hmiTouchAutoCoordReq(get_display_channel()), RET_RUNNING);
  pump.during_wait = [base = pump.waits](int w) {
    // Press and release both arrive within one wait, before the channel is read, so the release is
    // already queued when the press is reported.
    if (w != base + 1) return;
    sim_touch_scr_event(0, 10, 20, 1);
    sim_touch_scr_event(0, 10, 20, 0);
  };
  const async_res touch = wait(ASYNC_TOUCHSCREEN, 100);
  EXPECT_EQ(touch.type, ASYNC_RES_TOUCH);
  EXPECT_EQ(touch.data.coord.x, 10);
  EXPECT_EQ(touch.data.coord.y, 20);
  pump.during_wait = nullptr;
  // The release is taken off the channel as nothing; then nothing is left.
  EXPECT_EQ(wait(ASYNC_TOUCHSCREEN, 10).type, ASYNC_RES_NONE);
  EXPECT_EQ(wait(ASYNC_TOUCHSCREEN, 10).type, ASYNC_RES_TIMEOUT);
  // The endless request was made on the display itself, not through the channel, so it is stopped
  // there too.
  hmiTouchAutoCoordStop(get_display_channel());
}

TEST_F(PeripheralTest, NothingBeforeTheTimeGivesATimeoutResult) {
  terminal(kmap15, false);
  ASSERT_EQ(peripheral_init(1), 0);
  // An empty mask is allowed: the wait just lets the time run out.
  EXPECT_EQ(wait(0, 10).type, ASYNC_RES_TIMEOUT);
  EXPECT_EQ(wait(ASYNC_KEYBOARD | ASYNC_MAGCARD | ASYNC_SMARTCARD, 10).type, ASYNC_RES_TIMEOUT);
}

TEST_F(PeripheralTest, TimerTickStepsTheTimersOnce) {
  terminal(kmap15, false);
  ASSERT_EQ(peripheral_init(1), 0);
  timers_init();
  // Time 0 sets no limit, so it is the timer's tick that ends this wait; a tick is reported as
  // ASYNC_RES_TIMEOUT as well.
  const async_res res = wait(ASYNC_KEYBOARD | ASYNC_TIMERS, 0);
  EXPECT_EQ(res.type, ASYNC_RES_TIMEOUT);
  EXPECT_EQ(timers_counter(), 10u);
  EXPECT_EQ(GetAsyncPerObjByMask(ASYNC_TIMERS)->need_req, 1u);
  peripheral_close(1);
}

TEST_F(PeripheralTest, CardAlreadyInsertedAnswersWithoutWaiting) {
  terminal(kmap15, false);
  ASSERT_EQ(peripheral_init(1), 0);
  smc_answers a;
  // An insert answer of 0 means that a card is in.
  a.insert = 0;
  zuk::sim::test_hooks::smc_set_answers(a);
  const int waits = pump.waits;
  const async_res res = wait(ASYNC_SMARTCARD, 0);
  EXPECT_EQ(res.type, ASYNC_RES_SMC);
  // An unchanged count shows that the card was found before the first wait.
  EXPECT_EQ(pump.waits, waits);
  EXPECT_EQ(card_is_inserted_flag(), 1);
  // Type 8 shifted by 8 is 2048, plus 2 makes 2050.
  EXPECT_EQ(AsyncResWait(ASYNC_SMARTCARD, 0), 2050);
}

TEST_F(PeripheralTest, KeyWaitWithoutKeypad) {
  terminal(kmapNONE, false);
  ASSERT_EQ(peripheral_init(1), 0);
  EXPECT_EQ(KeyWait(10), ASYNC_ERR_NOT_INIT);  // no keypad, so never opened
}

TEST_F(PeripheralTest, KeyWaitAnswers) {
  terminal(kmap15, false);
  ASSERT_EQ(peripheral_init(1), 0);
  // When no key comes in time, KeyWait gives this error and not a timeout code.
  EXPECT_EQ(KeyWait(10), ASYNC_ERR_NOT_AVAILABLE);
  // The flag is kept in the lambda, so one key is pressed however many waits follow.
  pump.during_wait = [pressed = false](int) mutable {
    if (!pressed) sim_key_pressed(0, 58);
    pressed = true;
  };
  EXPECT_EQ(KeyWait(10), 138);
}

TEST_F(PeripheralTest, MagneticTracksByTheirBits) {
  terminal(kmap15, false);
  ASSERT_EQ(peripheral_init(1), 0);
  magTripleResult_t triple{};
  triple.numberOfResults = 3;
  auto set = [&](int i, std::uint32_t track, const std::string& data, std::uint16_t len) {
    triple.results[i].isoTrackNumber = track;
    // Copies 128 bytes at most and no terminator, while the length is set apart from the data: the
    // first track claims 200 but holds 128.
    std::memcpy(triple.results[i].isoTrack, data.data(), std::min<std::size_t>(data.size(), 128));
    triple.results[i].isoLength = len;
  };
  set(0, 1, std::string(128, 'A'), 200);
  set(1, 4, "     ", 5);
  set(2, 3, "dropped", 7);
  async_per_obj* mag = GetAsyncPerObjByMask(ASYNC_MAGCARD);
  ASSERT_EQ(mag->req(mag), ASYNC_PENDING);  // a read armed, no card swiped
  zuk::sim::test_hooks::mag_set_tracks(&triple);
  async_res res{};
  ASSERT_EQ(mag->get(mag, &res), ASYNC_GET_RESULT);
  EXPECT_EQ(res.type, ASYNC_RES_MAGCARD);
  // The claimed 200 must be cut to the 128 characters there are, with a terminator after them,
  // since the track is read here as a C string.
  EXPECT_EQ(std::string(res.data.mag_tracks[0].track), std::string(128, 'A'));
  EXPECT_STREQ(res.data.mag_tracks[1].track, "");
  // Track number 3 has two bits set, unlike 1 and 4, so it names no single track and its text must
  // not turn up.
  EXPECT_STREQ(res.data.mag_tracks[2].track, "");
  EXPECT_EQ(res.data.mag_tracks[2].track_id, ASYNC_ISO_TRACK_3);
  EXPECT_EQ(mag->get(mag, &res), ASYNC_PENDING);  // no further swipe
}

TEST_F(PeripheralTest, SmartCardHelpers) {
  for (auto* helper : {SmcDetect, SmcPowerStatus, SmcPowerOn, SmcPowerOff, SmcWaitCardRemoval}) {
    EXPECT_EQ(helper(), ASYNC_ERR_NOT_INIT);
  }
  terminal(kmap15, false);
  ASSERT_EQ(peripheral_init(1), 0);
  // Set by hand, so that the 0 below shows that SmcDetect itself clears the flag when it finds no
  // card.
  card_is_inserted_flag() = 1;
  EXPECT_EQ(SmcDetect(), SMC_ERR_NO_CARD);
  EXPECT_EQ(card_is_inserted_flag(), 0);
  EXPECT_EQ(SmcPowerOn(), SMC_ERR_POWER_ON);  // no card to power
  icc_test::use_cards({"card"});
  icc_insert("card");
  EXPECT_EQ(SmcDetect(), 0);
  EXPECT_EQ(SmcPowerOn(), 0);
  EXPECT_EQ(SmcPowerStatus(), 0);
  EXPECT_EQ(SmcPowerOff(), 0);
  // The card has not been taken out: without power, the status is SMC_ERR_NO_CARD all the same.
  EXPECT_EQ(SmcPowerStatus(), SMC_ERR_NO_CARD);
  // Answers to reset that only real cards give.
  for (const auto& [answer, expected] : {std::pair{60124, SMC_ERR_ATR}, {60133, SMC_ERR_ATR}, {60150, SMC_ERR_ATR},
                                         {60158, SMC_ERR_ATR}, {60126, SMC_ERR_POWER_ON}, {60142, SMC_ERR_POWER_ON},
                                         {60157, SMC_ERR_POWER_ON}, {0, 0}}) {
    smc_answers a;
    // The result is a signed 16-bit value, so 60124 arrives as 60124 - 65536 = -5412 and must
    // still be sorted as the right error.
    a.result = static_cast<std::int16_t>(answer);
    zuk::sim::test_hooks::smc_set_answers(a);
    EXPECT_EQ(SmcPowerOn(), expected) << answer;
  }
}

TEST_F(PeripheralTest, CloseLeavesBarcodeAndSignatureAlone) {
  terminal(kmap15, true);
  const int refs = g_display_handle.refcnt;
  ASSERT_EQ(peripheral_init(1), 0);
  EXPECT_EQ(g_display_handle.refcnt, refs + 2);  // the display and the touch screen
  EXPECT_EQ(peripheral_close(1), 0);
  // Back at the count from before init: a missed release would leave it higher, a double one
  // lower.
  EXPECT_EQ(g_display_handle.refcnt, refs);
  EXPECT_EQ(KeyWait(1), ASYNC_ERR_NOT_INIT);
  EXPECT_EQ(SmcDetect(), ASYNC_ERR_NOT_INIT);
}
