// The chip-card parser against the simulated reader and kernel: insertion,
// the candidate list, final selection and the data the page asks for.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "browser/cfgm/cfgm_files.h"
#include "browser/parsers/icc/icc_records.h"
#include "browser/parsers/icc/icc_selection.h"
#include "platforms/simulator/simulation/api/amg_emv.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/terminal/pinentry/pinentry.h"
#include "tests/platforms/simulator/simulation/fake_event_pump.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "tests/browser/parsers/icc_flow/icc_fixture.h"
#include "utils/files/file_io.h"

namespace {

using Aid = std::vector<uint8_t>;
const Aid kVisa{0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10};
const Aid kMaster{0xA0, 0x00, 0x00, 0x00, 0x04, 0x10, 0x10};

// Each test builds its world in order: the terminal's tables, then the card and its applications,
// then the parser's commands. The helpers stack up the same way: card_with_rule() prepares,
// select() runs through final selection, first_method() adds the first "get_cvm" and
// to_risk_management() the second.
class IccChainTest : public IccParserTest {
 protected:
  void SetUp() override {
    IccParserTest::SetUp();
    // The directory must exist before terminal_aids() writes its tables there.
    ASSERT_EQ(0, FileOpFileMkDir("c:/cfgm"));
    service_info* s = active_service();
    ASSERT_NE(s, nullptr);
    service_set_current_id(s->id.c_str());
    set("payment.trans_type", "debit");
    set("payment.amount", 1000);
  }

  // The terminal's applications, all of provider 1.
  static void terminal_aids(const std::vector<Aid>& aids) {
    std::vector<emv_card_appl> rows;
    for (const Aid& aid : aids) {
      emv_card_appl a{};
      // Ties the row to the provider written below, whose key also starts with 1.
      a.provider_key[0] = 1;
      a.live_flag = 1;
      a.aid_length = static_cast<uint8_t>(aid.size());
      std::memcpy(a.aid, aid.data(), aid.size());
      a.priority_index = 1;
      rows.push_back(a);
    }
    write_table("iab", rows.data(), rows.size() * sizeof(emv_card_appl));
    emv_card_provider provider{};
    provider.key[0] = 1;
    // Three bytes: tag 9F37, the unpredictable number, and its length 04.
    provider.ddol_length = 3;  // the kernel needs a default DDOL
    provider.ddol[0] = 0x9F;
    provider.ddol[1] = 0x37;
    provider.ddol[2] = 0x04;
    write_table("icb", &provider, sizeof provider);
  }
  static void write_table(const char* table, const void* bytes, std::size_t size) {
    char path[CFGM_PATH_SIZE] = {};
    ASSERT_EQ(0, cfgm_file_name(table, nullptr, path, sizeof path));
    ASSERT_EQ(0, file_write(path, bytes, static_cast<uint32_t>(size)));
  }

  // A card of one application per entry, without directory.
  static icc_card& card() {
    auto* c = new icc_card;
    c->name = "test";
    // The simulator has the card before it holds any application; tests add them afterwards
    // through the returned reference.
    zuk::sim::icc_set_cards(c);
    return *c;
  }
  // Takes the stock Visa application and changes what the test cares about. The status is the
  // card's answer to selecting it: 9000 by default, 6283 for a blocked application.
  static icc_app& app(icc_card& c, const Aid& aid, const char* label, uint8_t priority, uint16_t status = 0x9000) {
    icc_app& a = icc_test::add_visa_app(c);
    // Written over the AID already there, whose length field stays as it is, so the new AID must
    // have the same length; both constants have 7 bytes.
    std::memcpy(a.aid->value.get(), aid.data(), aid.size());
    const std::size_t n = std::strlen(label);
    a.aidName->length = static_cast<uint8_t>(n);
    a.aidName->value = std::make_unique<uint8_t[]>(n + 1);
    std::memcpy(a.aidName->value.get(), label, n);
    // The low digit is the priority, 1 being the first choice; bit 80 asks for the cardholder's
    // confirmation.
    a.prior->value[0] = priority;
    a.status = status;
    return a;
  }

  // The length field is one byte, so the value may have at most 255. The extra byte allocated
  // stays zero behind the value.
  static void replace(tlv* item, const std::vector<uint8_t>& bytes) {
    item->length = static_cast<uint8_t>(bytes.size());
    item->value = std::make_unique<uint8_t[]>(bytes.size() + 1);
    std::memcpy(item->value.get(), bytes.data(), bytes.size());
  }
  // One application of the CVM rule {method, condition 00} and PIN "1234".
  static void card_with_rule(uint8_t method) {
    terminal_aids({kVisa});
    icc_app& a = app(card(), kVisa, "VISA", 1);
    // A CVM list starts with two amounts of four bytes each, zero here; the rule's two bytes
    // follow. Condition 00 means the rule applies at any time.
    replace(a.cvm_list, {0, 0, 0, 0, 0, 0, 0, 0, method, 0x00});
    a.pin = icc_test::add_item(a, 0xDF20, {'1', '2', '3', '4'});
  }
  // The page's PIN form: the secure keypad hands the PIN to the kernel
  // while the reader's channel is closed.
  static void give_pin(const char* digits) {
    // The digits are sent as characters behind tag DF20 and a length, then padded with zeros to 32
    // bytes: "1234" gives DF 20 04 31 32 33 34 and 25 zeros.
    std::vector<uint8_t> record{0xDF, 0x20, static_cast<uint8_t>(std::strlen(digits))};
    record.insert(record.end(), digits, digits + std::strlen(digits));
    record.resize(32);
    async_per_obj* channel = GetAsyncPerObjByMask(ASYNC_SMARTCARD);
    channel->close(channel);
    EXPECT_EQ(0, amgEmvSetPinandVerify(record.data(), 0));
    // Opened again because the tests run "verify" next.
    channel->open(channel);
  }
  // Up to final selection.
  static void select() {
    ASSERT_EQ(0, insert()) << text("err.baddata_reason");
    ASSERT_EQ(0, run("final_select")) << text("err.baddata_reason");
  }

  // Up to the first cardholder method of the rule.
  static void first_method(uint8_t method) {
    card_with_rule(method);
    select();
    // Emptied so that a method left by an earlier pass of a loop cannot pass for the answer of
    // this "get_cvm".
    put_text("card.parser.cvm", "");
    ASSERT_EQ(0, run("get_cvm"));
  }
  // No cardholder verification, up to risk management.
  static void to_risk_management() {
    // Method 1F asks for no verification, so the first "get_cvm" already ends the list. Once the
    // page reports "ok", the second one finds no further rule and moves the state on.
    first_method(0x1F);
    put_text("card.parser.cvr", "ok");
    ASSERT_EQ(0, run("get_cvm"));
    ASSERT_EQ(obj().state, RISK_MGM_STATE);
  }

  // "init", then "init_app" with the card inserted: the handler's answer.
  static int insert() {
    EXPECT_EQ(0, run("init"));
    uint32_t mask = 0;
    // The command's two halves are called by hand so that the card can go in between them:
    // do_parser() starts the wait, and parse_result() receives a reader event made up here.
    card_parser_cmd* c = icc_emv_card_parser.getcmd("init_app");
    EXPECT_EQ(0, c->do_parser(0, &mask));
    icc_insert("test");
    async_res res{};
    res.type = ASYNC_RES_SMC;
    return c->parse_result(&res);
  }
};

TEST_F(IccChainTest, BlockedCardWithoutCandidates) {
  struct Case {
    std::vector<Aid> rows;
    // The card is the same both times, a Visa answering 6A81. When Visa is the terminal's one AID,
    // the card counts as blocked; with Mastercard tried too, which this card lacks, there are
    // merely no candidates.
    const char* reason;
  } cases[] = {{{kVisa}, "Card is blocked"}, {{kMaster, kVisa}, "Application selection failed (no candidates)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    terminal_aids(c.rows);
    app(card(), kVisa, "VISA", 1, 0x6A81);
    EXPECT_EQ(ICC_ERR_CHECK_BADDATA, insert());
    EXPECT_EQ(text("err.baddata_reason"), c.reason);
    icc_remove();
  }
}

TEST_F(IccChainTest, BlockedApplicationBesideAGoodOneIsListedInactive) {
  terminal_aids({kVisa, kMaster});
  icc_card& c = card();
  app(c, kMaster, "MASTER", 1, 0x6283);
  app(c, kVisa, "VISA", 1);
  ASSERT_EQ(0, insert());
  EXPECT_EQ(integer("card.input_type"), 2);
  // The card holds the blocked application first, but the good one leads the list. The three lists
  // run in step: the second entry of each belongs to MASTER.
  EXPECT_EQ(text("card.emv.app_list"), "VISA;MASTER");
  EXPECT_EQ(text("card.emv.aid_list"), "A0000000031010;A0000000041010");
  EXPECT_EQ(text("card.emv.app_status_list"), "active;inactive");
  EXPECT_EQ(obj().state, INIT_APP_STATE);
}

// The page picks the blocked one: 0, the code in err.code.low and the lists
// offered again.
TEST_F(IccChainTest, ManualChoiceThatFailsOffersTheListAgain) {
  terminal_aids({kVisa, kMaster});
  icc_card& c = card();
  app(c, kMaster, "MASTER", 1, 0x6283);
  app(c, kVisa, "VISA", 1);
  ASSERT_EQ(0, insert());
  put_text("card.emv.selected_aid", "A0000000041010");
  EXPECT_EQ(0, run("final_select"));
  EXPECT_EQ(integer("err.code.low"), ICC_ERR_SELECTION_RETRY);
  EXPECT_EQ(text("card.emv.app_list"), "VISA;MASTER");
  EXPECT_EQ(text("card.emv.app_status_list"), "active;inactive");
  EXPECT_EQ(text("card.emv.selected_app"), "manual");
  // The failed choice does not end the transaction, so "final_select" can be run again without a
  // new "init".
  EXPECT_EQ(obj().state, INIT_APP_STATE);
  // The good one then.
  put_text("card.emv.selected_aid", "A0000000031010");
  // The failed choice left "manual" here; it is emptied before the next attempt.
  put_text("card.emv.selected_app", "");
  ASSERT_EQ(0, run("final_select")) << text("err.baddata_reason");
  EXPECT_EQ(text("card.emv.aid"), "A0000000031010");
  EXPECT_EQ(integer("err.code.low"), 0);
}

// A PAN unlike the track-2 data's, for an AID the terminal checks.
TEST_F(IccChainTest, PanUnlikeTrackTwoFailsSelection) {
  terminal_aids({kVisa});
  icc_app& a = app(card(), kVisa, "VISA", 1);
  // Tag 5A gives 4111111111111111, while track 2 in tag 57 gives 4222222222222222 up to the
  // separator D, followed by the expiry 2512.
  icc_test::add_item(a, 0x5A, {0x41, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11});
  icc_test::add_item(a, 0x57, {0x42, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0xD2, 0x51, 0x21, 0x01});
  put_text("card.emv.terminal.pan_check_aid_list", "A0000000031010");
  ASSERT_EQ(0, insert());
  EXPECT_EQ(ICC_ERR_CHECK_BADDATA, run("final_select"));
  EXPECT_EQ(text("err.baddata_reason"), "PAN consistency check failed");
  // Unlike a failed manual choice, this failure ends the transaction.
  EXPECT_EQ(obj().state, NO_TRANSACTION);
}

TEST_F(IccChainTest, AutomaticSelectionTakesTheFirstPriority) {
  terminal_aids({kVisa, kMaster});
  icc_card& c = card();
  app(c, kMaster, "MASTER", 1);
  app(c, kVisa, "VISA", 2);
  ASSERT_EQ(0, insert()) << text("err.baddata_reason");
  ASSERT_EQ(0, run("final_select")) << text("err.baddata_reason");
  // No AID was chosen by the page, so priority 1 on the card wins, although the terminal lists
  // Visa first.
  EXPECT_EQ(text("card.emv.aid"), "A0000000041010");
  EXPECT_EQ(obj().state, FIN_SEL_APP_STATE);
  put_text("card.parser.get_set_tag", "50;9F7F");
  ASSERT_EQ(0, run("get_emv_data"));
  // Tag 50 is the label, "MASTER" in hexadecimal. 9F7F has no value: its place behind the
  // semicolon stays empty and the command still answers 0.
  EXPECT_EQ(text("card.parser.get_set_buffer"), "4D4153544552;");
}

TEST_F(IccChainTest, ConfirmationIsNotSupported) {
  terminal_aids({kVisa});
  // 81 is priority 1 with the confirmation bit set. Insertion accepts it and sets the choice to
  // "manual"; the refusal comes when "final_select" runs with that text emptied.
  app(card(), kVisa, "VISA", 0x81);
  ASSERT_EQ(0, insert());
  EXPECT_EQ(text("card.emv.selected_app"), "manual");
  put_text("card.emv.selected_app", "");
  EXPECT_EQ(ICC_ERR_CHECK_BADDATA, run("final_select"));
  EXPECT_EQ(text("err.baddata_reason"), "Cardholder confirmation during application selection is not supported");
  EXPECT_EQ(obj().state, NO_TRANSACTION);
}

TEST_F(IccChainTest, FirstMethodByTheCardsRule) {
  struct Case {
    uint8_t method;
    const char* cvm;
    int signature;
    uint8_t list_end;
  } cases[] = {{0x02, "pin_online", 0, 0}, {0x05, "pin", 1, 0}, {0x1F, "no_cv", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cvm);
    first_method(c.method);
    EXPECT_EQ(text("card.parser.cvm"), c.cvm);
    EXPECT_EQ(text("card.parser.cvr"), "failed");
    EXPECT_EQ(integer("card.emv.signature"), c.signature);
    EXPECT_EQ(obj().cvm_list_end, c.list_end);
    EXPECT_EQ(obj().state, GET_CVM_STATE);
    // The transaction is still open in GET_CVM_STATE, so it is reset before the next card goes in.
    icc_emv_reset();
    icc_remove();
  }
  // After the list's end the next step is risk management.
  to_risk_management();
  EXPECT_EQ(text("card.parser.cvm"), "");
}

TEST_F(IccChainTest, WrongPinsUseUpTheTries) {
  first_method(0x01);
  ASSERT_EQ(text("card.parser.cvm"), "pin");
  struct Step {
    const char* cvr;
    int last_attempt;
  } steps[] = {{"failed", 0}, {"failed", 1}, {"pin_tries", 0}};
  // The tries run down within one selection: the second failure leaves one, which sets
  // last_attempt, and the third leaves none, so the result becomes "pin_tries" and the flag drops
  // back to 0.
  for (const Step& step : steps) {
    give_pin("9999");
    put_text("card.parser.cvr", "failed");
    ASSERT_EQ(0, run("verify"));
    EXPECT_EQ(text("card.parser.cvr"), step.cvr);
    EXPECT_EQ(integer("card.emv.last_attempt"), step.last_attempt);
  }
}

TEST_F(IccChainTest, RightPinOrBypass) {
  first_method(0x01);
  give_pin("1234");
  ASSERT_EQ(0, run("verify"));
  EXPECT_EQ(text("card.parser.cvr"), "ok");
  // The PIN the card took ends the list: the next step is risk management.
  EXPECT_EQ(obj().cvm_list_end, 1);
  ASSERT_EQ(0, run("get_cvm")) << text("err.baddata_reason");
  EXPECT_EQ(obj().state, RISK_MGM_STATE);
  EXPECT_EQ(text("card.parser.cvm"), "");
  icc_emv_reset();
  icc_remove();
  first_method(0x01);
  // No PIN is given this time: the page's own "bypassed" must come through "verify" unchanged.
  put_text("card.parser.cvr", "bypassed");
  ASSERT_EQ(0, run("verify"));
  EXPECT_EQ(text("card.parser.cvr"), "bypassed");
}

// Without cardholder verification up to risk management: the card asks to
// go online, and the issuer's answer completes the payment.
TEST_F(IccChainTest, OnlineThenTheIssuersAnswer) {
  struct Case {
    int txn_result;
    const char* verdict;
  } cases[] = {{1, "offline"}, {0, "reject"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verdict);
    to_risk_management();
    ASSERT_EQ(0, run("risk_mgmt")) << text("card.parser.reject_reason");
    ASSERT_EQ(text("card.parser.verdict"), "online");
    EXPECT_EQ(obj().state, RISK_MGM_STATE);
    set("payment.txn_result", c.txn_result);
    set("payment.auth_resp_code", "00");
    ASSERT_EQ(0, run("auth")) << text("card.parser.reject_reason");
    EXPECT_EQ(text("card.parser.verdict"), c.verdict);
    EXPECT_EQ(text("payment.auth_resp_code"), "00");
    // "auth" has closed the transaction, so removing the card is enough before the next pass; no
    // reset is needed.
    EXPECT_EQ(obj().state, NO_TRANSACTION);
    icc_remove();
  }
}

// Online asked, but the page found no connection: completion with the
// default codes.
TEST_F(IccChainTest, NoConnectionCompletesWithTheDefaultCodes) {
  to_risk_management();
  ASSERT_EQ(0, run("risk_mgmt"));
  ASSERT_EQ(text("card.parser.verdict"), "online");
  // The flag turns the second "risk_mgmt" into the completion instead of a new request to go
  // online. The command clears it, so it does not carry over to the next payment.
  put_int("cvbr.econn", 1);
  ASSERT_EQ(0, run("risk_mgmt"));
  EXPECT_EQ(integer("cvbr.econn"), 0);
  EXPECT_EQ(obj().used_tags.OnlineProcessStatus, 2);
  EXPECT_EQ(obj().state, NO_TRANSACTION);
}

TEST_F(IccChainTest, CancelAtTheEndOfTheListGivesAnAac) {
  to_risk_management();
  ASSERT_EQ(0, run("cancel"));
  // The AAC is the card's cryptogram for a declined payment, 8 bytes long.
  EXPECT_EQ(opaque("card.emv.aac").size(), 8u);
  EXPECT_EQ(text("card.parser.verdict"), "reject");
  EXPECT_EQ(obj().state, NO_TRANSACTION);
}

// A cancelled payment takes its card's data along.
TEST_F(IccChainTest, ACancelledPaymentTakesItsCardsDataAlong) {
  to_risk_management();
  // The store must know which variables are card data before "cancel" can clear them. The verdict
  // and the AAC are results, and the page can still read them afterwards.
  name_card_data();
  put_text("card.pan", "1111222233334444");
  ASSERT_EQ(0, run("cancel"));
  EXPECT_EQ(text("card.pan"), "");
  EXPECT_EQ(text("card.parser.verdict"), "reject");
  EXPECT_EQ(opaque("card.emv.aac").size(), 8u);
}

// The PIN on the secure keypad goes to the card only with the reader's
// channel closed; "verify" then tells a right PIN from a wrong one.
TEST_F(IccChainTest, KeypadPinReachesTheCardWithTheChannelClosed) {
  FakeEventPump pump;
  etl.model = 8550;
  ASSERT_EQ(init_hmi(), 0);
  pinentry_config cfg{};
  cfg.type = PINENTRY_EMV;
  cfg.prompt = "PIN";
  cfg.min_chars = 4;
  cfg.max_chars = 12;
  pinentry_result out{};
  struct Case {
    const char* keys;
    bool close_channel;
    int entry;
    const char* cvr;
  } cases[] = {{"1234\x3A", true, 0, "ok"}, {"9999\x3A", true, 0, "failed"}, {"1234\x3A", false, -34557, "failed"}};
  // The third case has the right PIN but leaves the channel open: the entry itself fails, "verify"
  // is skipped and the result stays "failed".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    first_method(0x01);
    const std::string keys = c.keys;
    // The wait number picks the key, wait 1 giving keys[0], so the count must start afresh for
    // each case.
    pump.waits = 0;
    // The keys are captured by value, as the callback outlives this pass of the loop and its local
    // string.
    pump.during_wait = [keys](int wait) {
      const auto i = static_cast<std::size_t>(wait - 1);
      if (i < keys.size()) sim_key_pressed(0, static_cast<unsigned char>(keys[i]));
    };
    async_per_obj* channel = GetAsyncPerObjByMask(ASYNC_SMARTCARD);
    if (c.close_channel) channel->close(channel);
    EXPECT_EQ(c.entry, PinEntry(&cfg, &out, 10));
    channel->open(channel);
    if (c.entry == 0) {
      ASSERT_EQ(0, run("verify"));
    }
    EXPECT_EQ(text("card.parser.cvr"), c.cvr);
    icc_emv_reset();
    icc_remove();
  }
}

// A candidate the card selected without the parser's final selection: the
// page's amount and a debit go into the context's transaction data.
TEST_F(IccChainTest, ContextOfACandidateSelectedOutsideTheList) {
  terminal_aids({kVisa});
  app(card(), kVisa, "VISA", 1);
  ASSERT_EQ(0, insert()) << text("err.baddata_reason");
  set("payment.trans_type", "cash");
  // With one candidate, index 0 is the one valid choice; 1 is just past it. A refused index must
  // leave the page's amount at 1000.
  for (const int outside : {-1, 1, static_cast<int>(AMG_MAX_AID)})
    EXPECT_EQ(ICC_ERR_INTERNAL, context_init_withSelectionBypass(2500, outside));
  EXPECT_EQ(integer("payment.amount"), 1000);
  // The kernel has not selected it: no context.
  EXPECT_EQ(ICC_ERR_CONTEXT, context_init_withSelectionBypass(2500, 0));
  EXPECT_EQ(text("card.parser.verdict"), "reject");
  {
    KernelCall call;
    // A copy, so that the candidate and the selection result, both passed by pointer, do not
    // overlap.
    amgElementAidCandidate_t chosen = obj().selection_result.emv.tbAid[0];
    ASSERT_EQ(0, EmvFinalSelect(&chosen, &obj().selection_result, &obj().smc_card_answer,
                                sizeof obj().smc_card_answer, obj().debug_buffer));
  }
  // Follows the direct kernel selection and precedes the context: the same call with index 0
  // failed above, before the kernel had selected the candidate.
  icc_bypass_selection();
  set("payment.trans_type", "cash");
  ASSERT_EQ(0, context_init_withSelectionBypass(2500, 0));
  EXPECT_EQ(integer("payment.amount"), 2500);
  // The "cash" set just before is overwritten: this path makes the payment a debit.
  EXPECT_EQ(text("payment.trans_type"), "debit");
  const auto data = [](std::uint16_t tag) {
    const auto v = kernel_answer_value(tag, obj().transaction_data_buf, sizeof obj().transaction_data_buf);
    return std::vector<uint8_t>(v.begin(), v.end());
  };
  // Tag 81 is the amount in binary, four bytes with the high byte first: 09C4 is 9 * 256 + 196 =
  // 2500. Tag 9C, the transaction type, is 00 for the debit.
  EXPECT_EQ(data(0x81), (std::vector<uint8_t>{0x00, 0x00, 0x09, 0xC4}));
  EXPECT_EQ(data(0x9C), std::vector<uint8_t>{0x00});
  EXPECT_EQ(zuk::sim::icc_reader().state, 3);  // the kernel's context is open
  EXPECT_EQ(obj().state, FIN_SEL_APP_STATE);
}

}  // namespace
