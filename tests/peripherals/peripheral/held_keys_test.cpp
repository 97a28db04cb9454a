// Keys typed while the network's key wait watches the keypad: STOP cancels
// the wait; any other key comes to the next wait on the keyboard, in the
// order typed, unless a new screen is shown first, which drops every key
// typed before it (the page's load, a post).
#include <gtest/gtest.h>

#include <vector>

#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/terminal/network/gcl_connection.h"
#include "platforms/terminal/task_ident.h"
#include "tests/peripherals/peripheral/periph_fixture.h"
#include "utils/common/common_globals.h"

namespace {

// kmap15's raw codes: digits as they are, the red STOP key and the
// correction key C, with the codes the browser knows them by.
constexpr int kHeldRawStop = 59;
constexpr int kHeldStop = 136;
constexpr int kHeldRawCorrect = 61;
constexpr int kHeldCorrect = 137;

class HeldKeysTest : public PeripheralTest {
 protected:
  void SetUp() override {
    PeripheralTest::SetUp();
    terminal(kmap15, false);
    ASSERT_EQ(peripheral_init(1), 0);
    // The key wait polls the keypad only on the browser's own task.
    PsyTaskIdentThis(&mainTaskID);
  }
  void TearDown() override {
    key_wait_stop();
    PeripheralTest::TearDown();
  }

  // The keys the next waits on the keyboard give, until one times out.
  std::vector<int> keys_waited() {
    std::vector<int> keys;
    for (;;) {
      const async_res res = wait(ASYNC_KEYBOARD, 5);
      if (res.type != ASYNC_RES_KEY) return keys;
      keys.push_back(res.data.key_codes[0]);
      EXPECT_EQ(res.data.key_codes[1], res.data.key_codes[0]);
    }
  }
};

TEST_F(HeldKeysTest, KeysTypedDuringTheKeyWaitComeToTheNextWaitInOrder) {
  ASSERT_EQ(key_wait_start(0), 0);
  for (const int raw : {'1', '2', '3'}) {
    sim_key_pressed(0, raw);
    EXPECT_EQ(key_wait_check(nullptr), 0);
  }
  key_wait_stop();
  EXPECT_EQ(keys_waited(), (std::vector<int>{'1', '2', '3'}));
  EXPECT_EQ(keys_waited(), std::vector<int>{});
}

// Keys typed faster than the wait looks are all kept when it stops.
TEST_F(HeldKeysTest, KeysTypedSinceTheLastLookAreKeptWhenTheWaitStops) {
  ASSERT_EQ(key_wait_start(0), 0);
  for (const int raw : {'1', '2', '3'}) sim_key_pressed(0, raw);
  key_wait_stop();
  EXPECT_EQ(keys_waited(), (std::vector<int>{'1', '2', '3'}));
}

// A new screen drops what was typed before it: the keys the wait kept and
// those still queued on the keypad; a key typed after it counts.
TEST_F(HeldKeysTest, ANewScreenDropsEveryKeyTypedBeforeIt) {
  ASSERT_EQ(key_wait_start(0), 0);
  sim_key_pressed(0, '1');
  EXPECT_EQ(key_wait_check(nullptr), 0);
  key_wait_stop();
  sim_key_pressed(0, '2');
  async_discard_keys();
  EXPECT_EQ(keys_waited(), std::vector<int>{});
  sim_key_pressed(0, '3');
  EXPECT_EQ(keys_waited(), std::vector<int>{'3'});
}

// A key pressed before the screen, but not yet handed from the window
// system to the keypad, is dropped with the others.
TEST_F(HeldKeysTest, ANewScreenDropsAKeyTheWindowsHaveNotHandedOnYet) {
  bool pressed = false;
  pump.during_process = [&pressed] {
    if (!pressed) sim_key_pressed(0, '4');
    pressed = true;
  };
  async_discard_keys();
  EXPECT_TRUE(pressed);
  EXPECT_EQ(keys_waited(), std::vector<int>{});
  pump.during_process = nullptr;
}

// Keys typed on a screen stay for it when another device answers first and
// the keyboard's request is cancelled (a card, a tap or a timer): only a
// new screen drops them.
TEST_F(HeldKeysTest, KeysQueuedWhenAnotherDeviceAnswersFirstStayForTheScreen) {
  EXPECT_EQ(wait(ASYNC_KEYBOARD, 5).type, ASYNC_RES_TIMEOUT);  // the request stays out
  sim_key_pressed(0, '1');
  sim_key_pressed(0, '2');
  ASSERT_EQ(peripheral_cancel(ASYNC_KEYBOARD), 0);
  sim_key_pressed(0, '3');
  EXPECT_EQ(keys_waited(), (std::vector<int>{'1', '2', '3'}));
}

// The red STOP key cancels; the correction key C is a key like the digits.
TEST_F(HeldKeysTest, StopCancelsTheKeyWaitAndIsNotKept) {
  ASSERT_EQ(key_wait_start(0), 0);
  sim_key_pressed(0, '4');
  EXPECT_EQ(key_wait_check(nullptr), 0);
  sim_key_pressed(0, kHeldRawCorrect);
  EXPECT_EQ(key_wait_check(nullptr), 0);
  sim_key_pressed(0, kHeldRawStop);
  EXPECT_EQ(key_wait_check(nullptr), 1);
  key_wait_stop();
  const std::vector<int> keys = keys_waited();
  EXPECT_EQ(keys, (std::vector<int>{'4', kHeldCorrect}));
  for (const int key : keys) EXPECT_NE(key, kHeldStop);
}

// STOP typed after the last look of one wait, as between the steps of one
// exchange with the gateway (connect, send, receive), cancels the next
// wait, and only that one.
TEST_F(HeldKeysTest, StopTypedBetweenTwoWaitsCancelsTheNext) {
  ASSERT_EQ(key_wait_start(0), 0);
  sim_key_pressed(0, '7');
  sim_key_pressed(0, kHeldRawStop);
  key_wait_stop();
  EXPECT_EQ(key_wait_start(0), 1);
  key_wait_stop();
  EXPECT_EQ(key_wait_start(0), 0);
  key_wait_stop();
  EXPECT_EQ(keys_waited(), std::vector<int>{'7'});
}

// A wait that does not listen to the keyboard leaves the kept keys for one
// that does.
TEST_F(HeldKeysTest, OnlyAWaitOnTheKeyboardTakesThem) {
  ASSERT_EQ(key_wait_start(0), 0);
  sim_key_pressed(0, '5');
  EXPECT_EQ(key_wait_check(nullptr), 0);
  key_wait_stop();
  EXPECT_EQ(wait(ASYNC_TIMERS, 5).type, ASYNC_RES_TIMEOUT);
  EXPECT_EQ(keys_waited(), std::vector<int>{'5'});
}

}  // namespace
