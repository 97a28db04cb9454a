/*
 * Takes the simulated EMV kernel through cardholder verification, the choice between offline,
 * online and decline, and completion, checking the result bytes that each step leaves on the
 * application. Steps build on one another: selection, context, preparation, authentication,
 * verification, validation, analysis, completion. The state number tells how far a payment has
 * come, and calls out of order are refused. Card data and policy are set before the steps that use
 * them. Looping tests call SetUp again for each case, so that no case starts from the results of
 * the one before.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "platforms/simulator/gui/glue/sim_windows.h"
#include "tests/platforms/simulator/simulation/emv_kernel_fixture.h"

namespace {

using emv_test::be32;
using emv_test::Bytes;
using emv_test::kFloorLimit;
using emv_test::tlvs;

class EmvVerification : public emv_test::EmvPayment {
 protected:
  // Stops just before verification, at state 4, so that each test makes the CV_INITIAL call
  // itself. The context is given a transaction currency (tag 5F2A) besides the application's own
  // data.
  void start(std::uint32_t amount = 100) {
    ASSERT_EQ(select(), 0);
    ASSERT_EQ(init_context(application_data(), tlvs({{0x5F2A, {0x09, 0x78}}})), 0);
    ASSERT_EQ(prepare(amount), 0);
    ASSERT_EQ(authenticate(), 0);
  }
  std::uint8_t cv() const { return byte(app->cv, 0); }
  std::uint8_t cvmr3() const { return byte(app->cvmr, 2); }
  // Counts bytes from 1 as the EMV tables do, so tvr(3) reads offset 2.
  std::uint8_t tvr(int n) const { return byte(app->tvr, static_cast<std::size_t>(n - 1)); }
  std::uint8_t tsi1() const { return byte(app->tsi, 0); }
};

TEST_F(EmvVerification, OfflinePinWithSignatureAsked) {
  start();
  ASSERT_EQ(verify(CV_INITIAL), 0);
  EXPECT_EQ(cv(), 0x0A);
  EXPECT_EQ(state(), 5);
  // The first two bytes of the CVM results name the rule in use: method 5, enciphered PIN checked
  // by the card plus signature, under condition 3.
  EXPECT_EQ(byte(app->cvmr, 0), 0x05);
  EXPECT_EQ(byte(app->cvmr, 1), 0x03);
  // DF38 follows the answer unasked.
  EXPECT_EQ(answered(), (Bytes{0xDF, 0x38, 0x04, 0x0A, 0x00, 0x00, 0x00}));
  // The first two bytes of the request hold the length of the list of wanted tags; zero means
  // nothing more is wanted.
  EXPECT_EQ(request[0] | request[1], 0);
}

TEST_F(EmvVerification, ThreeWrongPins) {
  start();
  ASSERT_EQ(verify(CV_INITIAL), 0);
  struct Try {
    std::uint8_t cv, sw2;
  };
  // The low digit of the second status byte is the number of tries left: 2, 1, then 0. Each round
  // needs two calls, give_pin to send the PIN to the card and verify to make the kernel evaluate
  // the reply.
  for (const Try t : {Try{0x18, 0xC2}, Try{0x38, 0xC1}, Try{0x11, 0xC0}}) {
    ASSERT_EQ(give_pin("9999"), 0);
    const Bytes command = last_command();
    EXPECT_EQ(Bytes(command.begin(), command.begin() + 4), (Bytes{0x00, 0x20, 0x00, 0x88}));
    EXPECT_EQ(last_status(), (Bytes{0x63, t.sw2}));
    ASSERT_EQ(verify(CV_OFFLINEPIN), 0);
    EXPECT_EQ(cv(), t.cv);
    EXPECT_EQ(cvmr3(), 1);
  }
  // 0x80 for failed verification plus 0x20 for the exceeded PIN try limit.
  EXPECT_EQ(tvr(3), 0xA0);
  EXPECT_EQ(state(), 6);
  // The "verification performed" bit stays clear after the failure; the right PIN sets it.
  EXPECT_EQ(tsi1() & 0x40, 0);
}

TEST_F(EmvVerification, RightPin) {
  start();
  ASSERT_EQ(verify(CV_INITIAL), 0);
  // A PIN that is too short or holds a letter is refused without ending the PIN step, so the good
  // one below is still accepted.
  EXPECT_EQ(give_pin("12"), ERR_INVALID_PARAMETER);
  EXPECT_EQ(give_pin("12a4"), ERR_INVALID_PARAMETER);
  ASSERT_EQ(give_pin("1234"), 0);
  EXPECT_EQ(last_status(), (Bytes{0x90, 0x00}));
  ASSERT_EQ(verify(CV_OFFLINEPIN), 0);
  EXPECT_EQ(cv(), 0x0B);
  EXPECT_EQ(tsi1() & 0x40, 0x40);
  EXPECT_EQ(cvmr3(), 2);
  EXPECT_EQ(state(), 6);
  // Verification is over at state 6, so even the right PIN now comes out of sequence.
  EXPECT_EQ(give_pin("1234"), AMG_ERR_CALLS_SEQUENCE);
}

TEST_F(EmvVerification, PinNotEntered) {
  for (const amgEMVCVEntryOption_t option : {CV_BYPASSED, CV_KO}) {
    SetUp();
    start();
    ASSERT_EQ(verify(CV_INITIAL), 0);
    ASSERT_EQ(verify(option), 0);
    // Bypassing and failing to enter the PIN count the same: 0x80 for failed verification plus
    // 0x08 for a PIN that was required but not entered.
    EXPECT_EQ(tvr(3), 0x88);
    EXPECT_EQ(cv(), 0x01);
    EXPECT_EQ(cvmr3(), 1);
    EXPECT_EQ(state(), 6);
  }
}

TEST_F(EmvVerification, FirstRuleDecides) {
  struct Case {
    std::uint8_t method, condition;
    std::uint8_t cv;
    int state;
  };
  // Online PIN (0x02) stays at state 5, since its outcome must still be reported. Signature (0x1E)
  // and no verification (0x1F) are settled at once and reach state 6.
  for (const Case c : {Case{0x02, 0x00, 0x04, 5}, Case{0x1E, 0x00, 0x03, 6}, Case{0x1F, 0x00, 0x01, 6}}) {
    SetUp();
    cvm_list(0, 0, {c.method, c.condition});
    start();
    ASSERT_EQ(verify(CV_INITIAL), 0);
    EXPECT_EQ(cv(), c.cv) << int{c.method};
    EXPECT_EQ(state(), c.state) << int{c.method};
  }
}

TEST_F(EmvVerification, OnlinePinEntered) {
  cvm_list(0, 0, {0x02, 0x00});
  start();
  ASSERT_EQ(verify(CV_INITIAL), 0);
  // An online PIN is not handed to the kernel, so both offline calls are refused. They leave the
  // step open for CV_OK, which reports that the PIN was entered.
  EXPECT_EQ(give_pin("1234"), AMG_ERR_CALLS_SEQUENCE);
  EXPECT_EQ(verify(CV_OFFLINEPIN), AMG_ERR_CALLS_SEQUENCE);
  ASSERT_EQ(verify(CV_OK), 0);
  EXPECT_EQ(cv(), 0x01);
  // The bit for an online PIN entered, which is not a failure: the CVM result next to it reads 2,
  // successful.
  EXPECT_EQ(tvr(3), 0x04);
  EXPECT_EQ(cvmr3(), 2);
  EXPECT_EQ(state(), 6);
}

TEST_F(EmvVerification, AmountConditions) {
  struct Case {
    std::uint8_t condition;
    std::uint32_t x, y, amount;
    std::uint8_t cv;
  };
  // The list holds signature under the tested condition, then no verification as the fallback.
  // With condition 0x07 (over X) and X = 1000, an amount of 1001 gives signature (3), while 1000
  // skips that rule and gives 1. The limits are strict both ways, so an equal amount is neither
  // over nor under.
  const Case cases[] = {
      {0x07, 1000, 0, 1000, 0x01}, {0x07, 1000, 0, 1001, 0x03}, {0x06, 1000, 0, 1000, 0x01},
      {0x06, 1000, 0, 999, 0x03},  {0x08, 0, 1000, 1000, 0x01}, {0x08, 0, 1000, 999, 0x03},
      {0x09, 0, 1000, 1000, 0x01}, {0x09, 0, 1000, 1001, 0x03}, {0x04, 0, 0, 1, 0x01},
  };
  for (const Case& c : cases) {
    SetUp();
    cvm_list(c.x, c.y, {0x1E, c.condition, 0x1F, 0x00});
    start(c.amount);
    ASSERT_EQ(verify(CV_INITIAL), 0);
    EXPECT_EQ(cv(), c.cv) << int{c.condition} << " " << c.amount;
  }
}

TEST_F(EmvVerification, UnknownMethodAndNoList) {
  // Bit 0x40 lets the next rule apply when this one fails, and 0x20 is a method the kernel does
  // not know. The unknown method is recorded in the TVR, then the second rule settles the matter.
  cvm_list(0, 0, {0x40 | 0x20, 0x00, 0x1F, 0x00});
  start();
  ASSERT_EQ(verify(CV_INITIAL), 0);
  EXPECT_EQ(tvr(3), 0x40);
  EXPECT_EQ(cv(), 0x01);
  EXPECT_EQ(tsi1() & 0x40, 0x40);

  SetUp();
  // With no rules at all the step still completes, with the same answer as the no-verification
  // rule.
  cvm_list(0, 0, {});
  start();
  ASSERT_EQ(verify(CV_INITIAL), 0);
  EXPECT_EQ(cv(), 0x01);
  EXPECT_EQ(state(), 6);
}

class EmvDecision : public EmvVerification {
 protected:
  // The cryptogram type: 0x80 asks to go online, 0x40 approves, 0x00 declines.
  std::uint8_t cid() const { return byte(app->cid, 0); }
  Bytes ac() const { return {app->ac->value.get(), app->ac->value.get() + 8}; }
  // DF39 reports how the online exchange went; the completion cases use 0 for an answer received
  // and 2 for a host that could not be reached.
  static Bytes online_result(std::uint8_t r) { return tlvs({{0xDF39, {r}}}); }
};

TEST_F(EmvDecision, OnlinePolicyAgainstTheFloorLimit) {
  app->policy = ICC_POLICY_ONLINE;
  // An amount equal to the floor limit already goes online; one unit less, further down, is
  // approved offline.
  run_to_validation(kFloorLimit);
  ASSERT_EQ(analyse(), 0);
  EXPECT_EQ(state(), 9);
  EXPECT_EQ(cid(), 0x80);
  EXPECT_EQ(Bytes(request.begin(), request.begin() + 4), (Bytes{0x00, 0x02, 0xDF, 0x39}));
  // Card risk management (0x20) and terminal risk management (0x08) have both been performed.
  EXPECT_EQ(tsi1() & 0x28, 0x28);

  SetUp();
  app->policy = ICC_POLICY_ONLINE;
  run_to_validation(kFloorLimit - 1);
  ASSERT_EQ(analyse(), 0);
  EXPECT_EQ(state(), 10);
  EXPECT_EQ(cid(), 0x40);
  EXPECT_EQ(byte(app->td, 0), 1);
  EXPECT_EQ(Bytes(request.begin(), request.begin() + 4), (Bytes{0x00, 0x00, 0xDF, 0x39}));
  // Analysis runs once per payment; a repeat is refused.
  EXPECT_EQ(analyse(), AMG_FUNCTION_ALREADY_PERFORMED);
}

TEST_F(EmvDecision, ExpiredCardGoesOnline) {
  icc_test::add_item(*app, 0x5F24, {0x26, 0x12, 0x12});
  // Offline policy alone would approve this amount. The expired bit in the second TVR byte sends
  // it online instead.
  app->policy = ICC_POLICY_OFFLINE;
  run_to_validation(100);
  EXPECT_EQ(tvr(2), 0x40);
  ASSERT_EQ(analyse(), 0);
  EXPECT_EQ(state(), 9);
}

TEST_F(EmvDecision, WrongPinsDenied) {
  app->policy = ICC_POLICY_OFFLINE;
  // The steps are written out because the wrong PINs must fall between the first verification call
  // and validation.
  ASSERT_EQ(select(), 0);
  ASSERT_EQ(init_context(application_data(), tlvs({{0x5F2A, {0x09, 0x78}}})), 0);
  ASSERT_EQ(prepare(100), 0);
  ASSERT_EQ(authenticate(), 0);
  ASSERT_EQ(verify(CV_INITIAL), 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(give_pin("0000"), 0);
    ASSERT_EQ(verify(CV_OFFLINEPIN), 0);
  }
  ASSERT_EQ(validate(), 0);
  ASSERT_EQ(analyse(), 0);
  EXPECT_EQ(state(), 11);
  EXPECT_EQ(cid(), 0x00);
  // The next transaction on the same card does not inherit the failure.
  ASSERT_EQ(amgEmvCloseContext(), 0);
  ASSERT_EQ(amgEndPayment(), 0);
  // There is no SetUp here, so the same application object is used again; reaching state 10 shows
  // that the failed PIN was not carried over.
  run_to_validation(100);
  ASSERT_EQ(analyse(), 0);
  EXPECT_EQ(state(), 10);
}

TEST_F(EmvDecision, TwoCallsLowerTheCryptogram) {
  app->policy = ICC_POLICY_ONLINE_STRICT;
  run_to_validation(100);
  ASSERT_EQ(analyse(tlvs({{0xDF30, {1}}})), 0);
  EXPECT_EQ(state(), 8);
  EXPECT_EQ(Bytes(request.begin(), request.begin() + 4), (Bytes{0x00, 0x02, 0xDF, 0x39}));
  // DF30 numbers the call. The first one stops at state 8 and asks for DF39; the second brings the
  // caller's choice in DF29, here 0x40, which lowers the online request of the strict policy to an
  // offline approval.
  ASSERT_EQ(analyse(tlvs({{0xDF30, {2}}, {0xDF29, {0x40}}})), 0);
  EXPECT_EQ(state(), 10);
  EXPECT_EQ(cid(), 0x40);
}

TEST_F(EmvDecision, SecondCallWithoutTheFirst) {
  run_to_validation(100);
  EXPECT_EQ(analyse(tlvs({{0xDF30, {2}}})), AMG_MANDATORY_FUNCTION_NOT_PERFORMED);
}

TEST_F(EmvDecision, CompletionAfterGoingOnline) {
  struct Case {
    const char* name;
    icc_policy policy;
    bool expired;
    std::uint8_t online_result, crypto;
    std::uint8_t cid, tsi_issuer, tvr5;
  };
  // With the host reached, the issuer bit 0x10 is set and the requested cryptogram decides. With
  // the host unreachable, asking for 0x40 is not enough: the strict policy and the expired card
  // both end in a decline, and only the plain policy with a valid card approves.
  const Case cases[] = {
      {"approved", ICC_POLICY_ONLINE_STRICT, false, 0, 0x40, 0x40, 0x10, 0x00},
      {"declined", ICC_POLICY_ONLINE_STRICT, false, 0, 0x00, 0x00, 0x10, 0x40},
      {"unable, strict", ICC_POLICY_ONLINE_STRICT, false, 2, 0x40, 0x00, 0x00, 0x00},
      {"unable, clean", ICC_POLICY_ONLINE, false, 2, 0x40, 0x40, 0x00, 0x00},
      {"unable, expired", ICC_POLICY_ONLINE, true, 2, 0x40, 0x00, 0x00, 0x00},
  };
  for (const Case& c : cases) {
    SetUp();
    app->policy = c.policy;
    if (c.expired) icc_test::add_item(*app, 0x5F24, {0x20, 0x01, 0x01});
    run_to_validation(kFloorLimit);
    ASSERT_EQ(analyse(), 0);
    ASSERT_EQ(state(), 9) << c.name;
    // A completion without DF39 is refused and changes nothing, so the full call below still works
    // from state 9.
    EXPECT_EQ(complete(c.crypto, empty), AMG_ERR_ABSENCE_REQ_DATA) << c.name;
    ASSERT_EQ(complete(c.crypto, online_result(c.online_result)), 0) << c.name;
    EXPECT_EQ(cid(), c.cid) << c.name;
    EXPECT_EQ(tsi1() & 0x10, c.tsi_issuer) << c.name;
    EXPECT_EQ(tvr(5), c.tvr5) << c.name;
    EXPECT_EQ(state(), 11) << c.name;
  }
}

TEST_F(EmvDecision, DeclinedWithoutCryptogramAsked) {
  run_to_validation(100);
  // Approval needs an earlier analysis, a decline does not. The decline must still carry DF39, and
  // neither refusal spoils the last call.
  EXPECT_EQ(complete(0x40, online_result(0)), AMG_MANDATORY_FUNCTION_NOT_PERFORMED);
  EXPECT_EQ(complete(0, empty), AMG_ERR_ABSENCE_REQ_DATA);
  ASSERT_EQ(complete(0, online_result(0)), 0);
  EXPECT_EQ(cid(), 0x00);
  EXPECT_EQ(state(), 11);
}

// A decline needs only a selected application: from selection up to an
// offline approval it ends with an AAC.
TEST_F(EmvDecision, DeclineFromSelectionOn) {
  struct Case {
    const char* name;
    int steps;  // after selection: context, preparation, authentication, verification, validation
    int state;
  };
  // The state each case should have before the decline. Authentication does not advance it, so
  // "prepared" and "authenticated" both expect 4.
  const Case cases[] = {{"selected", 0, 2}, {"context", 1, 3},  {"prepared", 2, 4},
                        {"authenticated", 3, 4}, {"verified", 4, 6}, {"validated", 5, 7}};
  for (const Case& c : cases) {
    SetUp();
    // A single no-verification rule lets the verification step finish in one call, without a PIN.
    cvm_list(0, 0, {0x1F, 0x00});
    ASSERT_EQ(select(), 0) << c.name;
    const std::function<std::int16_t()> steps[] = {
        [&] { return init_context(application_data(), tlvs({{0x5F2A, {0x09, 0x78}}})); },
        [&] { return prepare(100); },
        [&] { return authenticate(); },
        [&] { return verify(CV_INITIAL); },
        [&] { return validate(); },
    };
    // Runs just the first steps of the array, none for "selected" and all five for "validated".
    for (int i = 0; i < c.steps; ++i) ASSERT_EQ(steps[i](), 0) << c.name << " step " << i;
    ASSERT_EQ(state(), c.state) << c.name;
    ASSERT_EQ(complete(0, online_result(0)), 0) << c.name;
    EXPECT_EQ(cid(), 0x00) << c.name;
    EXPECT_EQ(state(), 11) << c.name;
  }
}

// Before selection there is no application to decline with, not even the
// one a finished payment left behind.
TEST_F(EmvDecision, NoDeclineBeforeSelection) {
  EXPECT_EQ(complete(0, online_result(0)), AMG_ERR_CARD_PROCESSING);
  ASSERT_EQ(amgInitPayment("DEFAULT", nullptr), 0);
  EXPECT_EQ(complete(0, online_result(0)), AMG_ERR_CARD_PROCESSING);
  ASSERT_EQ(amgEndPayment(), 0);
  run_to_validation(100);
  ASSERT_EQ(amgEmvCloseContext(), 0);
  ASSERT_EQ(amgEndPayment(), 0);
  EXPECT_EQ(complete(0, online_result(0)), AMG_ERR_CARD_PROCESSING);
  // The refused decline leaves the state alone: 0 after a payment has ended, and 1 below after a
  // new one is opened.
  EXPECT_EQ(state(), 0);
  ASSERT_EQ(amgInitPayment("DEFAULT", nullptr), 0);
  EXPECT_EQ(complete(0, online_result(0)), AMG_ERR_CARD_PROCESSING);
  EXPECT_EQ(state(), 1);
}

// Expiry and effective dates against the transaction date, the two-digit
// years read as EMV reads them: 00-49 are 20YY, 50-99 are 19YY.
TEST_F(EmvDecision, DatesAcrossTheCenturies) {
  struct Case {
    std::uint16_t tag;
    std::array<std::uint8_t, 3> date, today;
    std::uint8_t tvr2;
  };
  // The century matters in cases such as 49 against 50: compared as bare digits the card would
  // have expired, but 2049 lies after 1950, so no bit is set.
  const Case cases[] = {
      {0x5F24, {0x99, 0x12, 0x31}, {0x26, 0x12, 0x13}, 0x40},  // expired in 1999
      {0x5F24, {0x49, 0x12, 0x31}, {0x26, 0x12, 0x13}, 0x00},  // good until 2049
      {0x5F24, {0x50, 0x01, 0x01}, {0x26, 0x12, 0x13}, 0x40},  // 1950
      {0x5F24, {0x49, 0x12, 0x31}, {0x50, 0x01, 0x01}, 0x00},  // 2049 after 1950
      {0x5F24, {0x00, 0x01, 0x01}, {0x99, 0x12, 0x31}, 0x00},  // 2000 after 1999
      {0x5F24, {0x99, 0x12, 0x31}, {0x00, 0x01, 0x01}, 0x40},  // 1999 before 2000
      {0x5F24, {0x26, 0x12, 0x13}, {0x26, 0x12, 0x13}, 0x00},  // valid on its last day
      {0x5F24, {0x26, 0x12, 0x12}, {0x26, 0x12, 0x13}, 0x40},
      {0x5F25, {0x50, 0x01, 0x01}, {0x26, 0x12, 0x13}, 0x00},  // effective since 1950
      {0x5F25, {0x27, 0x01, 0x01}, {0x26, 0x12, 0x13}, 0x20},
      {0x5F25, {0x00, 0x01, 0x01}, {0x99, 0x12, 0x31}, 0x20},  // 2000 not yet in 1999
      {0x5F25, {0x99, 0x12, 0x31}, {0x00, 0x01, 0x01}, 0x00},
      {0x5F25, {0x49, 0x12, 0x31}, {0x50, 0x01, 0x01}, 0x20},  // 2049 not yet in 1950
      {0x5F25, {0x26, 0x12, 0x13}, {0x26, 0x12, 0x13}, 0x00},  // effective from its first day
  };
  for (const Case& c : cases) {
    SetUp();
    icc_test::add_item(*app, c.tag, {c.date[0], c.date[1], c.date[2]});
    run_to_validation(100, {{0x9A, Bytes(c.today.begin(), c.today.end())}});
    // The mask keeps the expired bit 0x40 and the not-yet-effective bit 0x20, so other findings in
    // this byte do not disturb the comparison.
    EXPECT_EQ(tvr(2) & 0x60, c.tvr2) << std::hex << c.tag << " " << int{c.date[0]} << " against "
                                     << int{c.today[0]};
  }
}

TEST_F(EmvDecision, CryptogramsAreFresh) {
  app->policy = ICC_POLICY_ONLINE_STRICT;
  run_to_validation(100);
  ASSERT_EQ(analyse(), 0);
  // Copies, not pointers, because completion writes a new cryptogram on the same application.
  const Bytes first = ac();
  const Bytes un(app->un->value.get(), app->un->value.get() + 4);
  EXPECT_NE(un, Bytes(4, 0));
  ASSERT_EQ(complete(0x40, online_result(0)), 0);
  EXPECT_NE(ac(), first);
  EXPECT_NE(ac(), Bytes(8, 0xFF));
  // One unpredictable number per transaction.
  EXPECT_EQ(Bytes(app->un->value.get(), app->un->value.get() + 4), un);
  ASSERT_EQ(amgEmvCloseContext(), 0);
  ASSERT_EQ(amgEndPayment(), 0);
  run_to_validation(100);
  ASSERT_EQ(analyse(), 0);
  EXPECT_NE(Bytes(app->un->value.get(), app->un->value.get() + 4), un);
}

// Answers the risk question as the user would, maybe taking the card out
// while the question stands.
class AskingWindows : public SimWindows {
 public:
  icc_verdict answer = ICC_ONLINE;
  bool remove_card = false;
  int asked = 0;
  icc_verdict risk_mgmt_ask(int) override {
    ++asked;
    // Pulls the card from inside the callback, so it is gone by the time analysis continues with
    // the answer.
    if (remove_card) icc_remove();
    return answer;
  }
};

TEST_F(EmvDecision, PolicyAskTakesTheUsersAnswer) {
  struct Case {
    icc_verdict answer;
    int state;
  };
  for (const Case c : {Case{ICC_ONLINE, 9}, Case{ICC_OFFLINE, 10}, Case{ICC_DECLINE, 11}}) {
    SetUp();
    AskingWindows windows;
    windows.answer = c.answer;
    sim_set_windows(&windows);
    app->policy = ICC_POLICY_ASK;
    run_to_validation(100);
    // EXPECT lets the test go on after a failure. An ASSERT would return before the windows are
    // uninstalled and leave a pointer to a destroyed local.
    EXPECT_EQ(analyse(), 0);
    sim_set_windows(nullptr);
    EXPECT_EQ(windows.asked, 1);
    EXPECT_EQ(state(), c.state);
  }
}

TEST_F(EmvDecision, CardTakenOutWhileAsked) {
  AskingWindows windows;
  windows.remove_card = true;
  sim_set_windows(&windows);
  app->policy = ICC_POLICY_ASK;
  run_to_validation(100);
  // The default answer is to go online, yet the missing card wins: analysis has to notice the
  // removal after the question returns.
  EXPECT_EQ(analyse(), AMG_ERR_CARD_PROCESSING);
  sim_set_windows(nullptr);
}

}  // namespace
