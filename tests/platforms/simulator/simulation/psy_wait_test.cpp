/*
 * Tests psyPeripheralResultWait() and the psy timers on a fake event pump whose clock moves only
 * when the code sleeps, so the tests take no real time and give exact numbers. A wait polls its
 * sources in passes and sleeps 10 ticks between them, which the tests follow by counting passes,
 * sleeps and ticks. Hooks make a device result ready before a wait or during one of its sleeps.
 * The returned mask then tells which of the selected sources were ready.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/psy_state.h"
#include "tests/platforms/simulator/simulation/channel_hooks.h"
#include "tests/platforms/simulator/simulation/fake_event_pump.h"
#include "platforms/simulator/simulation/test_hooks.h"

namespace {

using namespace zuk::sim::test_hooks;

// Clears the timers and the channel results before each test, since both live outside the fixture
// and would carry over from one test to the next.
class PsyWait : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk::sim::psy_system().reset();
    clear_channel_results();
  }
  void TearDown() override { clear_channel_results(); }

  // Ticks slept so far on the virtual clock.
  std::int64_t ticks_slept() const { return pump.now / 10; }

  // Its now counts ten for each tick. The tests read from it how many passes were processed and
  // how many sleeps were made.
  FakeEventPump pump;
};

// A delay of 25 ends between two passes: those at 0, 10 and 20 ticks are too early, and the one at
// 30 reports it. EVENT_2 is bit 2, and the identifier is one more than the bit.
TEST_F(PsyWait, OneShotTimerFiresInThePassThatCoversItsDelay) {
  std::uint32_t id = 0;
  ASSERT_EQ(psyTimerEventAfter(25, EVENT_2, &id), 0);
  EXPECT_EQ(id, 3u);
  EXPECT_EQ(psyPeripheralResultWait(0, PSY_INFINITE_TIMEOUT, PSY_WAIT_ON_EVENT), PSY_EVENT_RECEIVED | EVENT_2);
  EXPECT_EQ(pump.processed, 4);  // fourth pass
  EXPECT_EQ(ticks_slept(), 30);

  // One-shot: the timer is idle now and a wait only times out.
  EXPECT_EQ(psyPeripheralResultWait(0, 50, PSY_WAIT_ON_EVENT), PSY_WAIT_RUNNING);
}

// The period runs again from the pass that reported the timer, not from when it was due: 30 and 25
// make 55, so the next report comes at 60. Counting from 25 would have given 50.
TEST_F(PsyWait, PeriodicTimerFiresAgainAfterItsPeriod) {
  std::uint32_t id = 0;
  ASSERT_EQ(psyTimerEventEvery(25, EVENT_2, &id), 0);
  EXPECT_EQ(psyPeripheralResultWait(0, PSY_INFINITE_TIMEOUT, PSY_WAIT_ON_EVENT), 0x1000004u);
  EXPECT_EQ(ticks_slept(), 30);
  EXPECT_EQ(psyPeripheralResultWait(0, PSY_INFINITE_TIMEOUT, PSY_WAIT_ON_EVENT), 0x1000004u);
  EXPECT_EQ(ticks_slept(), 60);

  ASSERT_EQ(psyTimerCancel(id), 0);
  EXPECT_EQ(psyPeripheralResultWait(0, 100, PSY_WAIT_ON_EVENT), PSY_WAIT_RUNNING);
}

// Three sleeps of 10 are needed to cover 25 ticks, and with the poll after the last one that makes
// four passes.
TEST_F(PsyWait, TimeOutWithNothingPendingReturnsRunningAlone) {
  const std::uint32_t all = HMI_WAIT | MAG_WAIT | SMC_WAIT | COM_WAIT | POR_WAIT;
  EXPECT_EQ(psyPeripheralResultWait(all, 25, PSY_WAIT_ON_EVENT | PSY_WAIT_ON_AM), PSY_WAIT_RUNNING);
  // Passes until 25 ticks are slept, then one final poll.
  EXPECT_EQ(ticks_slept(), 30);
  EXPECT_EQ(pump.processed, 4);
}

// A time-out of zero serves to poll: the sources are looked at once and nothing is slept.
TEST_F(PsyWait, TimeOutZeroMakesExactlyOnePass) {
  EXPECT_EQ(psyPeripheralResultWait(HMI_WAIT, 0, 0), PSY_WAIT_RUNNING);
  EXPECT_EQ(pump.processed, 1);
  EXPECT_EQ(pump.waits, 0);
}

TEST_F(PsyWait, ResultReadyBeforeTheCallReturnsWithoutSleeping) {
  make_key_result_ready();
  EXPECT_EQ(psyPeripheralResultWait(HMI_WAIT, PSY_INFINITE_TIMEOUT, 0), HMI_WAIT);
  EXPECT_EQ(pump.waits, 0);
}

// The card is swiped in the second sleep, so the third pass is the first that can see it. The wait
// has no time-out and would not end if the pass missed it.
TEST_F(PsyWait, ChannelMadeReadyDuringASleepIsReportedInTheNextPass) {
  arm_mag_read();
  pump.during_wait = [](int wait) {
    if (wait == 2) swipe_mag_card();
  };
  EXPECT_EQ(psyPeripheralResultWait(MAG_WAIT, PSY_INFINITE_TIMEOUT, 0), MAG_WAIT);
  EXPECT_EQ(pump.processed, 3);
}

// A wait doesn't stop at the first ready source but gathers them all into one mask, the devices,
// the events and the queued message.
TEST_F(PsyWait, ReportsEverySelectedSourceReadyInTheSamePass) {
  make_key_result_ready();
  arm_mag_read();
  swipe_mag_card();
  make_smc_result_ready(1);
  make_com_result_ready();
  make_power_result_ready();
  ssa_set_result_ready(true);
  make_message_queued();
  // Started with the longest delay that is accepted and then set to due by hand, so the single
  // pass of a zero time-out finds it without a sleep.
  ASSERT_EQ(psyTimerEventAfter(0x7FFFFFFF, EVENT_7, nullptr), 0);
  zuk::sim::psy_system().psy_timers[7].cnt = 0;  // due now

  const std::uint32_t devices = HMI_WAIT | MAG_WAIT | SMC_WAIT | COM_WAIT | POR_WAIT;
  EXPECT_EQ(psyPeripheralResultWait(devices, 0, PSY_WAIT_ON_EVENT | PSY_WAIT_ON_AM),
            devices | PSY_EVENT_RECEIVED | SSA_WAIT | EVENT_7 | PSY_AM_RECEIVED);
}

// Results that were not asked for are neither reported nor lost. The first wait passes over them,
// and the later ones still find each when they select it.
TEST_F(PsyWait, ReportsOnlyTheSelectedSources) {
  make_key_result_ready();
  make_smc_result_ready(0);
  ssa_set_result_ready(true);
  make_message_queued();
  EXPECT_EQ(psyPeripheralResultWait(MAG_WAIT | COM_WAIT, 0, 0), PSY_WAIT_RUNNING);
  EXPECT_EQ(psyPeripheralResultWait(SMC_WAIT, 0, 0), SMC_WAIT);
  EXPECT_EQ(psyPeripheralResultWait(0, 0, PSY_WAIT_ON_EVENT), PSY_EVENT_RECEIVED | SSA_WAIT);
  EXPECT_EQ(psyPeripheralResultWait(0, 0, PSY_WAIT_ON_AM), PSY_AM_RECEIVED);
}

// The timer is due after 5 ticks, while a wait that doesn't ask for events goes on to its time-out
// at 20. The event is held back until a wait selects it and is then given in the first pass.
TEST_F(PsyWait, TimerDueDuringAWaitWithoutEventsFiresInTheNextWaitWithThem) {
  ASSERT_EQ(psyTimerEventAfter(5, EVENT_0, nullptr), 0);
  EXPECT_EQ(psyPeripheralResultWait(HMI_WAIT, 20, 0), PSY_WAIT_RUNNING);
  EXPECT_EQ(psyPeripheralResultWait(HMI_WAIT, PSY_INFINITE_TIMEOUT, PSY_WAIT_ON_EVENT), 0x1000001u);
  EXPECT_EQ(ticks_slept(), 20);  // the second wait did not sleep
}

// 0x6 has bits 1 and 2 set. The lower one chooses the timer, hence identifier 2, but both bits are
// reported when it fires.
TEST_F(PsyWait, LowestEventBitPicksTheTimer) {
  std::uint32_t id = 0;
  ASSERT_EQ(psyTimerEventAfter(5, 0x6, &id), 0);
  EXPECT_EQ(id, 2u);
  EXPECT_EQ(psyPeripheralResultWait(0, PSY_INFINITE_TIMEOUT, PSY_WAIT_ON_EVENT), 0x1000006u);
}

// There is one timer for each event bit. The second start replaces both the period of 5 and the
// repeating, so the event comes at 40, the first pass after 35, and then no more.
TEST_F(PsyWait, StartingATimerOverwritesTheOneOfTheSameBit) {
  ASSERT_EQ(psyTimerEventEvery(5, EVENT_1, nullptr), 0);
  ASSERT_EQ(psyTimerEventAfter(35, 0x2, nullptr), 0);
  EXPECT_EQ(psyPeripheralResultWait(0, PSY_INFINITE_TIMEOUT, PSY_WAIT_ON_EVENT), 0x1000002u);
  EXPECT_EQ(ticks_slept(), 40);
  EXPECT_EQ(psyPeripheralResultWait(0, 100, PSY_WAIT_ON_EVENT), PSY_WAIT_RUNNING);  // now one-shot
}

// Event bits must lie within the lowest eight, so none at all, 0x100 and the top bit are refused.
// Delays that are negative as signed numbers are refused too. A refused call leaves the caller's
// identifier and the timer already running as they were.
TEST_F(PsyWait, RefusesBadTimerArguments) {
  std::uint32_t id = 77;
  EXPECT_EQ(psyTimerEventAfter(10, 0, &id), PSY_ERR_EVENT_BITS_FORBIDDEN);
  EXPECT_EQ(psyTimerEventAfter(10, 0x100, &id), -4106);
  EXPECT_EQ(psyTimerEventEvery(10, 0x80000000, &id), -4106);
  EXPECT_EQ(id, 77u);

  ASSERT_EQ(psyTimerEventAfter(5, EVENT_3, &id), 0);
  EXPECT_EQ(psyTimerEventAfter(0x80000000u, EVENT_3, &id), ERR_SYS_RESOURCE_PB);
  EXPECT_EQ(psyTimerEventEvery(0xFFFFFFFFu, EVENT_3, &id), -4);
  // The slot kept its earlier timer.
  EXPECT_EQ(psyPeripheralResultWait(0, PSY_INFINITE_TIMEOUT, PSY_WAIT_ON_EVENT), 0x1000008u);
  EXPECT_EQ(ticks_slept(), 10);
}

// The eight timers have the identifiers 1 to 8, so 0 and 9 lie just outside on either side.
// Cancelling them succeeds without effect, and the first and last timer both still fire.
TEST_F(PsyWait, CancelOutsideTheTimersTouchesNone) {
  ASSERT_EQ(psyTimerEventAfter(5, EVENT_0, nullptr), 0);
  ASSERT_EQ(psyTimerEventAfter(5, EVENT_7, nullptr), 0);
  EXPECT_EQ(psyTimerCancel(0), 0);
  EXPECT_EQ(psyTimerCancel(9), 0);
  EXPECT_EQ(psyPeripheralResultWait(0, PSY_INFINITE_TIMEOUT, PSY_WAIT_ON_EVENT), 0x1000081u);
}

// Unlike a wait for results, this sleeps exactly the ticks asked for and is not rounded up to
// whole passes: 25 ticks are 250 on the pump's clock.
TEST_F(PsyWait, WakeAfterSleepsTheDelay) {
  EXPECT_EQ(psyTimerWakeAfter(25), 0);
  EXPECT_EQ(pump.now, 250);
  EXPECT_EQ(psyTimerWakeAfter(0), 0);
  EXPECT_EQ(psyTimerWakeAfter(0x80000000u), 0);  // negative as a signed count: no sleep
  EXPECT_EQ(pump.now, 250);
}

}  // namespace
