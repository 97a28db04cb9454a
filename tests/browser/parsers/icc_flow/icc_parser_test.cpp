// The chip-card parser's commands that need no kernel answer: its table, its
// object and debug buffer, the kernel's codes, steps out of order, the card's
// presence and the terminal data the page sets.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "browser/parsers/icc/icc_term_data.h"
#include "peripherals/audio/audio.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "platforms/terminal/emv_kernel/icc_debug_buffer.h"
#include "tests/browser/parsers/icc_flow/icc_fixture.h"

namespace {

// Checks the chip-card parser by running commands from its table and then reading back both the
// shared parser object and the system variables a page would see. A command's outcome depends on
// the object's state and used_tags, so most tests set these by hand before the call instead of
// walking a whole payment. Many refusals return 0 and speak only through the verdict and its
// reason, which is why the tests compare those texts as well as the return code. Later tests skip
// the commands and call the functions that turn a cryptogram into a verdict directly.
TEST(IccParserTable, FourteenCommandsOnlyCleanBlocksOnlyInitAppTakesTheResult) {
  const char* names[] = {"init",   "reset",  "clean",            "risk_mgmt",        "init_app",
                         "final_select", "get_cvm", "auth",     "verify",           "is_card_inserted",
                         "wait_remove_card", "cancel", "get_emv_data", "set_emv_data"};
  for (const char* name : names) {
    card_parser_cmd* c = icc_emv_card_parser.getcmd(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_STREQ(c->command, name);
    EXPECT_NE(c->do_parser, nullptr) << name;
    EXPECT_EQ(c->blocker, std::strcmp(name, "clean") == 0 ? 1u : 0u) << name;
    EXPECT_EQ(c->parse_result != nullptr, std::strcmp(name, "init_app") == 0) << name;
  }
  // Lookup is case-sensitive, and "read_data", which the stripe and barcode parsers answer to, is
  // not a command here.
  EXPECT_EQ(icc_emv_card_parser.getcmd("INIT"), nullptr);
  EXPECT_EQ(icc_emv_card_parser.getcmd("read_data"), nullptr);
}

TEST_F(IccParserTest, OpenTwiceRegistersTheDebugBufferOnce) {
  const uint32_t handle = g_icc_debug_handle;
  ASSERT_NE(handle, 0u);
  _icc_parser_obj* object = g_icc_parser;
  // Any state but NO_TRANSACTION will do: it makes visible that the second open resets the state
  // while keeping the same object and the same handle.
  object->state = GET_CVM_STATE;
  ASSERT_EQ(0, icc_emv_open());
  EXPECT_EQ(g_icc_parser, object);
  EXPECT_EQ(g_icc_parser->state, NO_TRANSACTION);
  EXPECT_EQ(g_icc_debug_handle, handle);
  // Three more fit beside ours; a second registration would have failed.
  std::array<std::array<uint8_t, 16>, 4> others{};
  std::vector<uint32_t> handles;
  for (std::size_t i = 0; i < 3; ++i) {
    const zuk::Result<uint32_t> h = icc_debug_buffer_register(others[i]);
    ASSERT_TRUE(h.ok());
    handles.push_back(h.value());
  }
  ASSERT_EQ(0, icc_emv_close());
  EXPECT_EQ(g_icc_parser, nullptr);
  // Closing must give up the parser's own place: with three others still registered, the fourth
  // fits only because of that. The four then fill the table, so the next open fails with
  // ICC_ERR_MEMORY and must leave no half-made object behind.
  const zuk::Result<uint32_t> fourth = icc_debug_buffer_register(others[3]);
  ASSERT_TRUE(fourth.ok());
  handles.push_back(fourth.value());
  EXPECT_EQ(ICC_ERR_MEMORY, icc_emv_open());
  EXPECT_EQ(g_icc_parser, nullptr);
  // The table outlives this test's locals, so the handles go back before the arrays they point at
  // are gone.
  for (const uint32_t h : handles) icc_debug_buffer_unregister(h);
}

TEST_F(IccParserTest, KernelCodesBecomeTheParsersCodes) {
  struct Case {
    int emv, preferred, expected;
  } cases[] = {
      {0, -32819, 0},           {-4409, -32819, -32812}, {-4378, -32819, -32812}, {-4403, -32819, -32811},
      {-4380, -32819, -32817},  {-4398, -32819, -32819}, {-4376, -32819, 0},
  };
  // The second argument is the code the caller would like to see: 0 stays 0 whatever it is, -4409
  // and -4378 both become -32812, and -4398 comes out as the preferred -32819. The last row,
  // -4376, counts as no error here.
  for (const Case& c : cases) EXPECT_EQ(error_emv_to_iccemv_convert(c.emv, c.preferred), c.expected) << c.emv;
  // The same -4376 turns into an error once the card has to stay in the reader, and the conversion
  // then also writes the verdict, so it is more than a table lookup.
  obj().used_tags.MandatoryCardPresence = 1;
  EXPECT_EQ(error_emv_to_iccemv_convert(-4376, -32819), ICC_ERR_CARD_REMOVED);
  EXPECT_EQ(text("card.parser.verdict"), "reject");
}

// Steps out of order never reach the kernel: the verdict says why and the
// payment stays open.
TEST_F(IccParserTest, StepsOutOfOrderRejectWithoutTheKernel) {
  icc_test::use_cards({"visa"});
  icc_insert("visa");
  struct Case {
    const char* command;
    icc_emv_processing_state state;
    const char* cvm;
    const char* cvr;
  } cases[] = {
      {"final_select", GET_CVM_STATE, "", "failed"},
      {"get_cvm", FIN_SEL_APP_STATE, "pin", "failed"},
      {"verify", GET_CVM_STATE, "no_cv", "failed"},
      {"auth", GET_CVM_STATE, "", "failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Start from an accepting verdict and an empty reason, so that a reject left over from the
    // previous row cannot pass for this one.
    put_text("card.parser.verdict", "online");
    put_text("card.parser.reject_reason", "");
    put_text("card.parser.cvm", c.cvm);
    put_text("card.parser.cvr", c.cvr);
    obj().state = c.state;
    // The refusal is not an error to the caller: the command returns 0 and the page learns of it
    // from the verdict.
    EXPECT_EQ(0, run(c.command));
    EXPECT_EQ(text("card.parser.verdict"), "reject");
    EXPECT_EQ(text("card.parser.reject_reason"), "inconsistent TML application");
    EXPECT_EQ(obj().state, c.state);
  }
  obj().state = NO_TRANSACTION;
  // Set to 1 beforehand so that the 0 read below proves the command wrote it.
  put_int("cvbr.econn", 1);
  EXPECT_EQ(0, run("risk_mgmt"));
  EXPECT_EQ(integer("cvbr.econn"), 0);
  EXPECT_EQ(text("card.parser.reject_reason"), "Reject transaction");
}

// Both a label and an AID chosen: bad data, where the parser's code takes
// the place of a platform error recorded before.
TEST_F(IccParserTest, BothChoicesSetCannotBeResolved) {
  icc_test::use_cards({"visa"});
  icc_insert("visa");
  // The state final_select expects, so the order check passes and the failure comes from the two
  // choices; compare GET_CVM_STATE above, which is refused with return code 0.
  obj().state = INIT_APP_STATE;
  put_text("card.emv.selected_app", "VISA");
  put_text("card.emv.selected_aid", "A0000000031010");
  cvbr_error_code = -4400;
  EXPECT_EQ(ICC_ERR_CHECK_BADDATA, run("final_select"));
  EXPECT_EQ(cvbr_error_code, ICC_ERR_NO_APP_TO_SELECT);
  EXPECT_EQ(text("err.baddata_reason"), "Cannot determine the application to select");
  EXPECT_EQ(obj().state, NO_TRANSACTION);
}

TEST_F(IccParserTest, CancelBeforeFinalSelectionClosesThePayment) {
  obj().state = INIT_APP_STATE;
  // Marked as powered so that the test sees cancel clear the flag along with the state.
  obj().CardIsPowered = 1;
  EXPECT_EQ(0, run("cancel"));
  EXPECT_EQ(obj().state, NO_TRANSACTION);
  EXPECT_EQ(obj().CardIsPowered, 0);
}

TEST_F(IccParserTest, RemovedCardWhereItMustStay) {
  icc_test::use_cards({"visa"});
  // The card is only made known to the simulator, not inserted, so the reader is empty while the
  // flag demands a card.
  obj().used_tags.MandatoryCardPresence = 1;
  EXPECT_EQ(ICC_ERR_CARD_REMOVED, run("is_card_inserted"));
  EXPECT_EQ(text("err.baddata_reason"), "Card is removed");
  EXPECT_EQ(text("card.parser.verdict"), "reject");
  EXPECT_EQ(text("card.parser.reject_reason"), "Card is removed");
  // Powered in this transaction, then pulled out and put back.
  icc_insert("visa");
  obj().CardIsPowered = 1;
  // The reader holds a card again, but CardIsPowered says that one was already powered in this
  // transaction, so the card present now cannot be taken for it. The flag is cleared with the
  // error, and so the error is reported once: the next call returns 0.
  EXPECT_EQ(ICC_ERR_CARD_REINSERTED, run("is_card_inserted"));
  EXPECT_EQ(obj().CardIsPowered, 0);
  EXPECT_EQ(0, run("is_card_inserted"));
}

// The card taken out ends its payment and its data, whether the page
// waited for it or found it gone where it had to stay; what is not card
// data stays.
TEST_F(IccParserTest, TheCardTakenOutTakesItsDataAlong) {
  // The store empties only variables that were named to it as card data, so the naming has to come
  // before the commands run.
  name_card_data();
  icc_test::use_cards({"visa"});
  for (const char* command : {"wait_remove_card", "is_card_inserted"}) {
    SCOPED_TRACE(command);
    put_text("card.pan", "4761739001010119");
    put_text("card.mag.iso2_track", "4761739001010119=30121010000000000000");
    put_int("card.input_type", 2);
    // Set in each round, because wait_remove_card drops the flag when it finds no card, and
    // is_card_inserted needs it to treat the empty reader as a removal.
    obj().used_tags.MandatoryCardPresence = 1;
    (void)run(command);
    EXPECT_EQ(text("card.pan"), "");
    EXPECT_EQ(text("card.mag.iso2_track"), "");
    EXPECT_EQ(integer("card.input_type"), 2);
  }
}

TEST_F(IccParserTest, WaitingForRemovalWithoutACardEndsAtOnce) {
  icc_test::use_cards({"visa"});
  obj().used_tags.MandatoryCardPresence = 1;
  EXPECT_EQ(0, run("wait_remove_card"));
  // With the card gone the demand for its presence ends too; were the flag left set, the next
  // presence check would report a removed card.
  EXPECT_EQ(obj().used_tags.MandatoryCardPresence, 0);
}

TEST_F(IccParserTest, InitWithoutALiveApplicationFails) {
  active_service();
  EXPECT_EQ(ICC_ERR_KERNEL_INIT, run("init"));
}

TEST_F(IccParserTest, InitAppAsksForTheCardAndCleans) {
  put_text("card.scheme", "VISA");
  // A length other than 0, so that the reset by init_app shows.
  obj().TermEmvData.length = 3;
  uint32_t mask = 0;
  card_parser_cmd* c = icc_emv_card_parser.getcmd("init_app");
  // The first half of the command only asks: it adds the chip reader to the events to wait for.
  // The card itself is handled later by parse_result.
  ASSERT_EQ(0, c->do_parser(0, &mask));
  EXPECT_EQ(mask, ASYNC_SMARTCARD);
  EXPECT_EQ(text("card.parser.type"), "emv");
  EXPECT_EQ(obj().TermEmvData.length, 0);
  async_res other{};
  // A result of another type has to pass through with 0 and without touching card.input_type,
  // since it was not meant for this parser.
  other.type = ASYNC_RES_MAGCARD;
  EXPECT_EQ(0, c->parse_result(&other));
  EXPECT_EQ(integer("card.input_type"), 0);
}

TEST_F(IccParserTest, CardWithoutChipConfigurationIsBadData) {
  icc_test::use_cards({"visa"});
  // No active_service() here, unlike the next tests, so the chip configuration is found empty.
  icc_insert("visa");
  put_text("audio.emv_insert", "long;low");
  async_res card{};
  card.type = ASYNC_RES_SMC;
  EXPECT_EQ(ICC_ERR_CHECK_BADDATA, icc_emv_card_parser.getcmd("init_app")->parse_result(&card));
  // The input type and the beep come before the configuration is looked at, so both are there even
  // though the command fails.
  EXPECT_EQ(integer("card.input_type"), 2);
  EXPECT_EQ(audio_glob.last_beep, "long;low");
  EXPECT_EQ(text("err.baddata_reason"), "ICC configuration is empty.");
  EXPECT_EQ(obj().state, NO_TRANSACTION);
}

TEST_F(IccParserTest, CardPulledBeforePowerOnIsBadData) {
  active_service();
  // Known to the simulator but never inserted: the result reports a card, yet the reader is empty
  // by the time power is applied.
  icc_test::use_cards({"visa"});
  async_res card{};
  card.type = ASYNC_RES_SMC;
  EXPECT_EQ(ICC_ERR_CHECK_BADDATA, icc_emv_card_parser.getcmd("init_app")->parse_result(&card));
  EXPECT_EQ(text("err.baddata_reason"), "Cannot supply power to ICC");
}

// A card whose answer to reset cannot be used: the magnetic stripe instead.
TEST_F(IccParserTest, UnusableAnswerToResetFallsBackToTheStripe) {
  active_service();
  icc_test::use_cards({"visa"});
  icc_insert("visa");
  zuk::sim::test_hooks::smc_answers answers;
  // The cast wraps: 60124 does not fit in 16 signed bits and becomes 60124 - 65536 = -5412.
  answers.result = static_cast<int16_t>(60124);
  zuk::sim::test_hooks::smc_set_answers(answers);
  async_res card{};
  card.type = ASYNC_RES_SMC;
  EXPECT_EQ(ICC_ERR_CHECK_BADDATA, icc_emv_card_parser.getcmd("init_app")->parse_result(&card));
  // Put back before the checks, since the hook's answers are global and would otherwise reach
  // later tests.
  zuk::sim::test_hooks::smc_set_answers({});
  EXPECT_EQ(text("err.baddata_reason"), "Fall back to magnetic stripe");
}

// Copies only the used part of the fixed buffer; needs an open parser, as it reads through
// g_icc_parser.
std::vector<uint8_t> term_data() {
  const emv_term_data& d = g_icc_parser->TermEmvData;
  return {d.data, d.data + d.length};
}

TEST_F(IccParserTest, PageSetsTerminalData) {
  put_text("card.parser.get_set_tag", "9F33;5F2A");
  put_text("card.parser.get_set_buffer", "E0F0C8;0978");
  ASSERT_EQ(0, run("set_emv_data"));
  // Each pair is stored as tag, length, value: 9F33 with E0F0C8 gives 9F 33 03 E0 F0 C8, then 5F2A
  // with 0978 gives 5F 2A 02 09 78.
  EXPECT_EQ(term_data(), (std::vector<uint8_t>{0x9F, 0x33, 3, 0xE0, 0xF0, 0xC8, 0x5F, 0x2A, 2, 0x09, 0x78}));
  put_text("card.parser.get_set_buffer", "E0B0C8");
  ASSERT_EQ(0, run("set_emv_data"));
  // A second call replaces the data and does not add to it: 5F2A is gone.
  EXPECT_EQ(term_data(), (std::vector<uint8_t>{0x9F, 0x33, 3, 0xE0, 0xB0, 0xC8}));
  struct Case {
    const char* tags;
    const char* values;
  } refused[] = {{"9F334", "01"}, {"9F33", "0"}, {"9G33", "01"}, {"9F33", "XY"}, {"9F", "01"}, {"5020", "01"}, {"", ""}};
  // An odd number of digits ("9F334", "0") and digits that are not hex ("9G33", "XY") are refused.
  // "9F" announces a second tag byte that is missing, as its low five bits are all ones; "5020"
  // has one too many, as 50 is complete by itself. An empty list sets nothing and is no error.
  for (const Case& c : refused) {
    put_text("card.parser.get_set_tag", c.tags);
    put_text("card.parser.get_set_buffer", c.values);
    if (*c.tags == '\0') {
      EXPECT_EQ(0, run("set_emv_data"));
      continue;
    }
    EXPECT_EQ(ICC_ERR_SET_DATA, run("set_emv_data")) << c.tags << " " << c.values;
  }
  // 200 bytes at most.
  put_text("card.parser.get_set_tag", "DF01;DF02");
  // 200 hex digits are 100 bytes, so each entry takes 2 + 1 + 100 = 103 bytes: the first fits,
  // both together need 206.
  put_text("card.parser.get_set_buffer", (std::string(200, 'A') + ";" + std::string(200, 'B')).c_str());
  EXPECT_EQ(ICC_ERR_SET_DATA, run("set_emv_data"));
  EXPECT_LE(obj().TermEmvData.length, EMV_TERM_DATA_SIZE);
}

TEST_F(IccParserTest, PageAsksForDataOfTagsItCanName) {
  put_text("card.parser.get_set_tag", "50;9F7F1");
  // The first tag is well formed and the second has five digits. One bad tag fails the whole
  // request, and the old text must not remain to be read as an answer.
  put_text("card.parser.get_set_buffer", "left over");
  EXPECT_EQ(ICC_ERR_GET_DATA, run("get_emv_data"));
  EXPECT_EQ(text("card.parser.get_set_buffer"), "");
}

// The outcome the page reads from the card's cryptogram; a decline lists
// the TVR reasons the action codes in force name.
TEST_F(IccParserTest, DeclineNamesTheReasonsOfTheCodesInForce) {
  _icc_parser_obj& p = obj();
  struct Case {
    uint8_t online_status;
    bool denial_tac, issuer_online_present;
    const char* reason;
  } cases[] = {
      {0, true, false, "Not Authorized\nExpired application"},
      {0, false, false, "Not Authorized"},
      // After the online process the online codes count; a missing issuer
      // code names every reason.
      {1, false, false, "Not Authorized\nExpired application"},
      {1, false, true, "Not Authorized"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // A fresh object each round: the previous decline ended the transaction, and its codes would
    // add to this row's.
    p = _icc_parser_obj{};
    p.state = RISK_MGM_STATE;
    // The top two bits of this byte give the cryptogram class; 00 is a decline. The leading 1
    // marks the tag as present.
    p.used_tags.Cid = {1, {0x00}};
    p.used_tags.Tvr = {1, {0x00, 0x40, 0x00, 0x00, 0x00}};
    p.used_tags.OnlineProcessStatus = c.online_status;
    // 0x40 in the second byte is the TVR bit set above, expired application. Where the code has
    // the same bit the reason is listed; with zeros only "Not Authorized" remains.
    if (c.denial_tac) p.emvCardProvider.tac_denial[1] = 0x40;
    if (c.issuer_online_present) p.used_tags.IacOnline = {1, {}};
    ASSERT_EQ(0, fill_transaction_variables());
    EXPECT_EQ(text("card.parser.verdict"), "reject");
    EXPECT_EQ(text("card.parser.reject_reason"), c.reason);
    EXPECT_EQ(p.state, NO_TRANSACTION);
  }
}

// The two refusals of a cryptogram, each alone: a TC the terminal did not
// decide, and the reserved class after a cryptogram already answered.
TEST_F(IccParserTest, CryptogramsRefused) {
  used_tags_from_icc u{};
  // 0x40 has the top bits 01, a TC, which is accepted only if TermDecision says the terminal
  // agreed to it.
  u.Cid = {1, {0x40}};
  EXPECT_EQ(-32843, terminal_decision_check(u));
  ASSERT_EQ(0, icc_card_set_verdict(terminal_decision_check(u)));
  EXPECT_EQ(text("card.parser.verdict"), "reject");
  EXPECT_EQ(text("card.parser.reject_reason"), "Reject transaction");
  u.TermDecision = 1;
  EXPECT_EQ(0, terminal_decision_check(u));
  u.TermDecision = 0;
  // 0x80, a request to go online, approves nothing yet and so needs no terminal decision.
  u.Cid = {1, {0x80}};
  EXPECT_EQ(0, terminal_decision_check(u));

  u.Cid = {1, {0xC0}};
  // Top bits 11 are the reserved class. The flag says that a cryptogram was already answered;
  // without it the same byte passes this check.
  EXPECT_EQ(-32868, second_cryptogram_check(u, true));
  EXPECT_EQ(0, second_cryptogram_check(u, false));
  u.Cid = {1, {0x80}};
  EXPECT_EQ(0, second_cryptogram_check(u, true));
}

TEST_F(IccParserTest, CryptogramClassDecidesOfflineOrOnline) {
  _icc_parser_obj& p = obj();
  p.state = RISK_MGM_STATE;
  p.used_tags.Cid = {1, {0x80}};
  ASSERT_EQ(0, fill_transaction_variables());
  // Going online leaves the payment open for the steps that follow; the TC below finishes it.
  EXPECT_EQ(p.state, RISK_MGM_STATE);
  p.used_tags.Cid = {1, {0x40}};
  ASSERT_EQ(0, fill_transaction_variables());
  EXPECT_EQ(p.state, NO_TRANSACTION);
  // The TC just closed the payment, so the state is put back before the verdict is checked.
  p.state = RISK_MGM_STATE;
  ASSERT_EQ(0, fill_transaction_variables());
  EXPECT_EQ(text("card.parser.verdict"), "offline");
  p.used_tags.Cid = {1, {0x80}};
  ASSERT_EQ(0, fill_transaction_variables());
  EXPECT_EQ(text("card.parser.verdict"), "online");
}

}  // namespace
