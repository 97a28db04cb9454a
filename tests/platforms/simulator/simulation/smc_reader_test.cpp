/*
 * Tests the simulated smart card reader through its smc calls, while icc_insert() and icc_remove()
 * play the user who puts a card in or takes it out. A request that has to wait for the user is
 * left pending, and its result is then found by polling, by psyPeripheralResultWait() or by
 * smcResultGet(), which uses it up. Event 1 stands for an insertion or a command and event 0 for a
 * removal. The tests also read and set the state in icc_reader() to reach situations, such as a
 * payment under way, without running one.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/api/smc.h"
#include "platforms/simulator/simulation/emv_trace.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "tests/platforms/simulator/simulation/fake_event_pump.h"
#include "tests/platforms/simulator/simulation/icc_test_cards.h"
#include "utils/common/module_state.h"

namespace {

using zuk::sim::icc_reader;

// Starts each test with a closed reader and three known cards, and clears the shared state again
// afterwards so that nothing reaches other tests.
class SmcReader : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk::reset_all_state();
    // Two cards share a name on purpose, to show which of them a search by name takes.
    icc_test::use_cards({"first", "twin", "twin"});
  }
  void TearDown() override { zuk::reset_all_state(); }

  // Opens the reader and checks that its handle is 1, the number the tests then use directly.
  void open() {
    std::uint32_t handle = 0;
    ASSERT_EQ(smcOpen("DEFAULT", &handle), 0);
    ASSERT_EQ(handle, 1u);
  }

  std::int16_t get(std::uint32_t event) { return smcResultGet(1, event, result.size(), result.data()); }

  // Larger than the four bytes a result fills, so that a test can see whether the rest is left
  // alone.
  std::array<std::uint8_t, 8> result{};
  FakeEventPump pump;
};

// Follows the order in which arguments are checked: a wrong handle is reported even while the
// reader is closed, and only the right one leads to the not-open error. The channel name must
// match in case, and a second open is refused until the first is closed.
TEST_F(SmcReader, OpeningAndHandles) {
  std::uint32_t handle = 0;
  EXPECT_EQ(smcOpen("default", &handle), ERR_UNKNOWN_CHANNEL);
  EXPECT_EQ(smcOpen(nullptr, &handle), ERR_INVALID_PARAMETER);
  EXPECT_EQ(smcOpen("DEFAULT", nullptr), ERR_INVALID_PARAMETER);
  EXPECT_EQ(smcDetect(2), ERR_INVALID_HANDLE);
  EXPECT_EQ(smcDetect(1), ERR_NOT_OPEN);
  open();
  EXPECT_EQ(smcOpen("DEFAULT", &handle), ERR_CONFLICT);
  EXPECT_EQ(smcInsertCardReq(2), ERR_INVALID_HANDLE);
  EXPECT_EQ(smcClose(1), 0);
  EXPECT_EQ(smcInsertCardReq(1), ERR_NOT_OPEN);
  // The buffer is checked before the handle.
  EXPECT_EQ(smcResultGet(5, 1, 3, result.data()), ERR_INVALID_PARAMETER);
  EXPECT_EQ(smcResultGet(5, 1, 4, nullptr), ERR_INVALID_PARAMETER);
  EXPECT_EQ(smcResultGet(5, 1, 4, result.data()), ERR_INVALID_HANDLE);
}

// Asking twice changes nothing, and the request runs until a card arrives. Its result can be
// fetched once and is then gone.
TEST_F(SmcReader, InsertionRequestMetByTheUser) {
  open();
  EXPECT_EQ(smcResultCheck(1, 1), ERR_UNAVAILABLE);
  EXPECT_EQ(smcInsertCardReq(1), RET_RUNNING);
  EXPECT_EQ(smcInsertCardReq(1), RET_RUNNING);
  EXPECT_EQ(smcResultCheck(1, 1), RET_RUNNING);
  EXPECT_EQ(psyPeripheralResultWait(SMC_WAIT, 0, 0), PSY_WAIT_RUNNING);

  // The trace of the card before starts afresh when this one arrives.
  AddApdu(zuk::sim::kApduReadRecord, 0x90, 0x00);
  icc_insert("first");
  // Inserting the card doesn't clear the trace by itself. The entry is still there until the wait
  // below runs its pass and takes note of the card.
  EXPECT_EQ(zuk::sim::emv_trace().count, 1);
  EXPECT_EQ(psyPeripheralResultWait(SMC_WAIT, 0, 0), SMC_WAIT);
  EXPECT_EQ(zuk::sim::emv_trace().count, 0);
  result.fill(0xEE);
  EXPECT_EQ(get(1), 0);
  // The result is four zero bytes; the rest of the buffer keeps its filling although its full size
  // was passed.
  EXPECT_EQ(result, (std::array<std::uint8_t, 8>{0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(smcResultCheck(1, 1), ERR_UNAVAILABLE);  // consumed
  EXPECT_EQ(smcDetect(1), 0);
  EXPECT_EQ(smcPowerStatus(1), 1);
  // With the card in, a request is met at once and leaves nothing pending.
  EXPECT_EQ(smcInsertCardReq(1), 0);
  EXPECT_EQ(smcResultCheck(1, 1), ERR_UNAVAILABLE);
}

// Names are compared with their case, so First finds nothing and the reader stays empty.
TEST_F(SmcReader, CardsAreFoundByExactName) {
  open();
  icc_insert("First");
  EXPECT_EQ(smcDetect(1), SMC_ERR_NO_ICC);
  icc_insert("twin");
  // The list holds the file's cards last first: the later twin is taken.
  ASSERT_NE(icc_reader().cur_card, nullptr);
  EXPECT_EQ(icc_reader().cur_card, icc_list);
  // A card put in without a request is in the reader all the same.
  EXPECT_EQ(smcDetect(1), 0);
}

// Power commands answer that they are running and have their result ready for event 1 at once. The
// power status is 0 while the card is powered and 1 when it isn't.
TEST_F(SmcReader, PowerCommands) {
  open();
  EXPECT_EQ(smcCommandReq(1, SMC_CMD_POWER_UP, nullptr, 0), SMC_ERR_NO_ICC);
  // A length without data is refused before the reader looks for a card; with length 0 the same
  // command reports the missing card.
  EXPECT_EQ(smcCommandReq(1, SMC_CMD_POWER_UP, nullptr, 3), ERR_INVALID_PARAMETER);
  // Powering off without a card is done.
  EXPECT_EQ(smcCommandReq(1, SMC_CMD_POWER_OFF, nullptr, 0), RET_RUNNING);
  EXPECT_EQ(smcResultCheck(1, 1), 0);
  EXPECT_EQ(get(1), 0);
  EXPECT_EQ(smcResultCheck(1, 1), ERR_UNAVAILABLE);

  icc_insert("first");
  EXPECT_EQ(smcCommandReq(1, 3, nullptr, 0), SMC_ERR_INCORRECT_COMMAND_TYPE);
  // Both commands that switch on must behave alike. Each round ends with the power off, so the
  // second doesn't start from a card that is already powered.
  for (const std::uint32_t power_on : {SMC_CMD_POWER_ON, SMC_CMD_POWER_UP}) {
    EXPECT_EQ(smcCommandReq(1, power_on, nullptr, 0), RET_RUNNING);
    EXPECT_EQ(smcPowerStatus(1), 0);
    EXPECT_EQ(get(1), 0);
    EXPECT_EQ(smcCommandReq(1, SMC_CMD_POWER_OFF, nullptr, 0), RET_RUNNING);
    EXPECT_EQ(smcPowerStatus(1), 1);
  }

  // A command drops a pending insertion; powering ends a payment under way.
  icc_remove();
  EXPECT_EQ(smcInsertCardReq(1), RET_RUNNING);
  icc_insert("first");
  // Takes back the arrival just noted while the request stays pending, so the command below has a
  // request to drop.
  icc_reader().inserted = false;
  icc_reader().state = 5;
  EXPECT_EQ(smcCommandReq(1, SMC_CMD_POWER_UP, nullptr, 0), RET_RUNNING);
  EXPECT_FALSE(icc_reader().insert_pending);
  EXPECT_EQ(icc_reader().state, zuk::sim::kEmvStateCardGone);
}

// Sets up a payment by hand, then takes the card out. Everything the payment wrote has to go while
// the card's own data stay, or the next payment with that card would start from old values.
TEST_F(SmcReader, RemovalDuringAPayment) {
  open();
  EXPECT_EQ(smcRemoveReq(1), 0);  // no card: done
  icc_insert("first");
  // The list runs from the last card to the first, twin, twin, first, so the third entry is the
  // card just inserted.
  icc_app* app = icc_list->next->next->apps;
  icc_reader().cur_card = icc_list->next->next;
  icc_reader().cur_app = app;
  icc_reader().state = 7;
  app->txn.amount = 100;
  app->txn.generate_ac_control = 0x80;
  ASSERT_EQ(smcCommandReq(1, SMC_CMD_POWER_UP, nullptr, 0), RET_RUNNING);
  EXPECT_EQ(icc_reader().state, zuk::sim::kEmvStateCardGone);
  // Powering up has already ended the payment above, so it is set once more to show that removal
  // ends it too.
  icc_reader().state = 7;
  EXPECT_EQ(smcRemoveReq(1), RET_RUNNING);
  // The card is still in, so the removal request goes on running until the user acts.
  EXPECT_EQ(smcResultCheck(1, 0), RET_RUNNING);

  icc_remove();
  EXPECT_EQ(icc_reader().state, zuk::sim::kEmvStateCardGone);
  EXPECT_EQ(icc_reader().cur_app, nullptr);
  EXPECT_EQ(app->txn.amount, 0u);
  EXPECT_EQ(app->txn.generate_ac_control, 0);
  // These are the items a payment changes on the card. They keep their length and have their bytes
  // set to zero; the tag is printed in hex if one was missed.
  for (const tlv* item : {app->tvr, app->tsi, app->ac, app->cid, app->cvmr, app->un, app->cv, app->td}) {
    for (std::uint8_t i = 0; i < item->length; ++i) EXPECT_EQ(item->value[i], 0) << std::hex << item->tag;
  }
  EXPECT_EQ(app->aid->value[0], 0xA0);  // the card's own data stay
  EXPECT_EQ(smcResultCheck(1, 1), ERR_UNAVAILABLE);  // the power-on result went with the card
  // The removal that was asked for is itself a result and wakes the wait, even though the reader
  // is now empty.
  EXPECT_EQ(psyPeripheralResultWait(SMC_WAIT, 0, 0), SMC_WAIT);
  EXPECT_EQ(get(0), 0);
  EXPECT_EQ(smcResultCheck(1, 0), ERR_UNAVAILABLE);
  EXPECT_EQ(smcDetect(1), SMC_ERR_NO_ICC);
  EXPECT_EQ(smcPowerStatus(1), 1);
}

// Cancelling works by event: 1 drops the insertion and the command, 0 the removal, and -1 all of
// them. Other numbers are refused here as in the calls that check or fetch a result.
TEST_F(SmcReader, CancelByEvent) {
  open();
  icc_insert("first");
  // Sets every pending and finished mark, so that each cancel shows both what it clears and what
  // it leaves.
  const auto arm = [] {
    icc_reader().insert_pending = icc_reader().inserted = true;
    icc_reader().remove_pending = icc_reader().removed = true;
    icc_reader().command_pending = 0x100;
  };
  arm();
  EXPECT_EQ(smcCancel(1, 1), 0);
  EXPECT_FALSE(icc_reader().insert_pending || icc_reader().inserted || icc_reader().command_pending != 0);
  EXPECT_TRUE(icc_reader().remove_pending && icc_reader().removed);
  arm();
  EXPECT_EQ(smcCancel(1, 0), 0);
  EXPECT_FALSE(icc_reader().remove_pending || icc_reader().removed);
  EXPECT_TRUE(icc_reader().insert_pending);
  arm();
  EXPECT_EQ(smcCancel(1, -1), 0);
  EXPECT_FALSE(icc_reader().insert_pending || icc_reader().inserted || icc_reader().remove_pending ||
               icc_reader().removed || icc_reader().command_pending != 0);
  EXPECT_EQ(smcCancel(1, 2), ERR_INVALID_EVENT);
  EXPECT_EQ(smcResultCheck(1, 2), ERR_INVALID_EVENT);
  EXPECT_EQ(get(2), ERR_INVALID_EVENT);
}

// Loading a new set replaces the list the current card came from, so the reader must be empty
// afterwards and not go on with a card that is no longer listed.
TEST_F(SmcReader, NewCardsTakeTheOldCardOut) {
  open();
  icc_insert("first");
  icc_test::use_cards({"other"});
  EXPECT_EQ(smcDetect(1), SMC_ERR_NO_ICC);
}

}  // namespace
