// Terminal forms reading a card through a test parser's chain, on the
// virtual clock: the time-outs that bound the wait, keys, the parsers'
// answers and what the form makes of them.
#include <cstring>
#include <string>
#include <vector>

#include "browser/cvbr/engine/fpm.h"
#include "browser/cvbr/engine/fpm_tform.h"
#include "browser/parsers/card_parser_test_registry.h"
#include "peripherals/peripheral/peripheral.h"
#include "platforms/simulator/simulation/mag_reader.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "tests/browser/cvbr/engine/engine_fixture.h"
#include "tests/browser/cvbr/engine/outside_recorder.h"
#include "tests/browser/parsers/command_table.h"

namespace {

constexpr int kFormVarAttr = 31;

// The test parser "card": "wait_mag" and "wait_smc" ask for their reader,
// "stop" answers `stop_answer` at once; the readers hand on what the wait
// gave and answer `finalize_answer`.
struct ParserLog {
  int stop_answer = 0;
  int finalize_answer = 0;
  std::vector<async_res_type> finalized;
};
// The commands are plain functions without a context argument, so their answers and records pass
// through this one object; SetUp resets it so that no test sees another's values.
ParserLog parser_log;

// The bit is added with |= so that readers asked for by earlier commands of the chain stay in the
// mask. Answering 0 lets the form go on to the wait.
int wait_mag(int, uint32_t* mask) {
  *mask |= ASYNC_MAGCARD;
  return 0;
}
int wait_smc(int, uint32_t* mask) {
  *mask |= ASYNC_SMARTCARD;
  return 0;
}
int stop_at_once(int, uint32_t*) {
  return parser_log.stop_answer;
}
// Notes the result type before answering, so a test can tell whether the chain was run at all and
// with what, time-outs included.
int take(async_res* res) {
  parser_log.finalized.push_back(res->type);
  return parser_log.finalize_answer;
}

// "stop" has no finalizer: the tests give it non-zero answers, which end the form before a reader
// has anything to hand on.
card_parser_cmd card_commands[] = {
    {"wait_mag", wait_mag, take, 0, {}},
    {"wait_smc", wait_smc, take, 0, {}},
    {"stop", stop_at_once, nullptr, 0, {}},
};

card_parser_cmd* card_command(const char* name) {
  return command_in(card_commands, name);
}

// Registered by address, so it has static storage and outlives each fixture.
const card_parser card_parser_under_test{"card", card_command};

class TFormTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    power_on();
    card_parser_register(&card_parser_under_test);
    parser_log = {};
    declare_text("card.ig_pars_read", "");
    // The value is handed over by address, so it needs a variable of its own.
    const int32_t zero = 0;
    ASSERT_EQ(VarlibAddToScope(system_scope, "card.input_type", TML_VAR_INT, &zero, TML_VAR_INT, kFormVarAttr, 0, nullptr),
              0);
    book.install();
    capture_posts();
  }

  void TearDown() override {
    close_form();
    EngineTest::TearDown();
  }

  // The form is closed before the screen it was made from. Both pointers are cleared, so TearDown
  // can call this again after a test has already closed its form.
  void close_form() {
    FpmClose(fpm_);
    fpm_ = nullptr;
    if (cvbr_context.rnm != nullptr) RnmClose(cvbr_context.rnm);
    cvbr_context.rnm = nullptr;
  }

  static void declare_text(const char* name, const char* value) {
    // ASSERT_EQ leaves only this function: a failed declaration fails the test but does not stop
    // the caller.
    ASSERT_EQ(VarlibAddToScope(system_scope, name, TML_VAR_STRING, value, TML_VAR_STRING, kFormVarAttr, 0, nullptr), 0);
  }

  // A terminal form of the commands ("card" parser) with the screen's
  // time-out in seconds.
  void form(std::vector<CardsListItem> cards, int32_t screen_to = 0) {
    // Captured by value, because the book keeps the function beyond this call and must not refer
    // to its arguments.
    book.pages = {{"emb://embedded.tml#form", [cards, screen_to](rnm_cx* r) {
                     r->type = TFORM_SCREEN;
                     r->customScrProps.form.pntCards = cards;
                     // The address is that of the lambda's own copy, and 4 is the size of its
                     // int32_t.
                     VarlibValrefSet(&r->data->timeout, VALREF_INT, &screen_to, 4);
                   }}};
    cvbr_context.rnm = cvbr_open_screen("emb://embedded.tml#form");
    ASSERT_NE(cvbr_context.rnm, nullptr);
    fpm_ = FpmInit(cvbr_context.rnm, system_scope);
    ASSERT_NE(fpm_, nullptr);
  }

  static std::vector<CardsListItem> commands(std::initializer_list<const char*> names) {
    std::vector<CardsListItem> cards;
    // The parser name must equal the one in card_parser_under_test, otherwise the form finds no
    // parser, as in AnUnknownParserIsTraced.
    for (const char* n : names) cards.push_back({"card", n});
    return cards;
  }

  ScreenBook book;
  fpm_cx* fpm_ = nullptr;
};

TEST_F(TFormTest, NothingToReadAnswersAtOnce) {
  form({});
  // Compared after the call to show that an empty chain returns without entering a single wait.
  const int waits = pump.waits;
  EXPECT_EQ(FpmTForm(fpm_), 0);
  EXPECT_EQ(pump.waits, waits);
}

// The variant time-out of 10 s undercuts the screen's 30 s, so the form ends between 10000 and
// 11000 ms of virtual time. The chain is not told of this time-out, unlike the screen's.
TEST_F(TFormTest, TheShorterVariantTimeoutEndsTheWait) {
  form(commands({"wait_mag"}), 30);
  fpm_setVariantTimeout(10);
  const int64_t start = pump.now;
  EXPECT_EQ(FpmTForm(fpm_), FPM_TFORM_VARIANT_TIMEOUT);
  EXPECT_GE(pump.now - start, 10000);
  EXPECT_LT(pump.now - start, 11000);
  EXPECT_TRUE(parser_log.finalized.empty());
}

// Here the screen's 30 s come before the variant's 40 s. The parser receives ASYNC_RES_TIMEOUT and
// its answer 0 becomes the form's. The reason text is written only when "card.ig_pars_read" is
// empty; with "true" it stays blank.
TEST_F(TFormTest, TheScreenTimeoutGoesToTheChain) {
  struct Case {
    const char* ignore;
    const char* reason;
  } cases[] = {{"", "FPM timeout"}, {"true", ""}};
  for (const Case& c : cases) {
    set_text("card.ig_pars_read", c.ignore);
    // Cleared in each round, or the second case would still find the text left by the first.
    set_text("err.baddata_reason", "");
    parser_log.finalized.clear();
    form(commands({"wait_mag"}), 30);
    fpm_setVariantTimeout(40);
    const int64_t start = pump.now;
    EXPECT_EQ(FpmTForm(fpm_), 0) << c.ignore;
    EXPECT_GE(pump.now - start, 30000);
    EXPECT_EQ(parser_log.finalized, std::vector<async_res_type>{ASYNC_RES_TIMEOUT}) << c.ignore;
    EXPECT_EQ(text("err.baddata_reason"), c.reason) << c.ignore;
    // form() overwrites both pointers, so the old form and screen have to be closed before the
    // next round.
    close_form();
  }
}

TEST_F(TFormTest, TheExitTimeoutEndsTheForm) {
  set_int("cvbr.exit_timeout", 5);
  form(commands({"wait_mag"}), 30);
  const int64_t start = pump.now;
  // The exit time-out of 5 s wins over the screen's 30 s and has a result of its own; it counts as
  // a normal end, so nothing is posted.
  EXPECT_EQ(FpmTForm(fpm_), FPM_ERR_EXIT);
  EXPECT_LT(pump.now - start, 6000);
  EXPECT_TRUE(posts().empty());
}

TEST_F(TFormTest, AKeyEndsTheWait) {
  OutsideRecorder outside;
  form(commands({"wait_mag"}));
  press({kRawEnter});
  EXPECT_EQ(FpmTForm(fpm_), FPM_TFORM_KEY);
  EXPECT_EQ(outside.events, std::vector<std::string>{"key 138"});
  EXPECT_TRUE(parser_log.finalized.empty());
  // The same form is run again, now with the key handler failing: its error replaces FPM_TFORM_KEY
  // by FPM_ERR_PERIPHERAL and is posted.
  outside.key_answer = PERIPHERAL_ERR_INTERNAL;
  press({kRawEnter});
  EXPECT_EQ(FpmTForm(fpm_), FPM_ERR_PERIPHERAL);
  EXPECT_TRUE(posted_with("Peripheral error"));
}

TEST_F(TFormTest, AChannelThatCannotCancelEndsTheForm) {
  async_per_obj* keyboard = GetAsyncPerObjByMask(ASYNC_KEYBOARD);
  auto* const cancel = keyboard->cancel;
  // The keyboard object is shared, so its real cancel function is put back straight after the
  // call, before the checks and before the form is closed.
  keyboard->cancel = [](async_per_obj*) { return -5; };
  form(commands({"wait_mag"}));
  const int rc = FpmTForm(fpm_);
  keyboard->cancel = cancel;
  // The channel's own code comes back unchanged and also appears in the posted text.
  EXPECT_EQ(rc, -5);
  EXPECT_TRUE(posted_with("Unknown error: -5"));
}

// Four parser codes turn into FPM_ERR_BADDATA without touching the reason, while -34687 also
// writes one. Other answers pass through as they are: -32758 is posted as well, 1 is not.
TEST_F(TFormTest, ParsersAnswers) {
  struct Case {
    int answer;
    int rc;
    const char* reason;  // null: left alone
    bool traced;
  } cases[] = {
      {-32701, FPM_ERR_BADDATA, nullptr, false},
      {-32801, FPM_ERR_BADDATA, nullptr, false},
      {-33601, FPM_ERR_BADDATA, nullptr, false},
      {-33701, FPM_ERR_BADDATA, nullptr, false},
      {-34687, FPM_ERR_BADDATA, "Async.peripheral reading error", false},
      {FPM_ERR_BADDATA, FPM_ERR_BADDATA, nullptr, false},
      {-32758, -32758, nullptr, true},
      {1, 1, nullptr, false},
  };
  form(commands({"stop"}));
  for (const Case& c : cases) {
    // A marker text rather than an empty one, so that clearing the reason would be noticed as well
    // as writing it.
    set_text("err.baddata_reason", "before");
    posts().clear();
    parser_log.stop_answer = c.answer;
    EXPECT_EQ(FpmTForm(fpm_), c.rc) << c.answer;
    EXPECT_EQ(text("err.baddata_reason"), c.reason != nullptr ? c.reason : "before") << c.answer;
    EXPECT_EQ(!posts().empty(), c.traced) << c.answer;
  }
}

TEST_F(TFormTest, AnUnknownParserIsTraced) {
  form({{"nothing", "read_data"}});
  // The code is returned as it is, and the post names the faulty command element.
  EXPECT_EQ(FpmTForm(fpm_), -32759);
  EXPECT_TRUE(posted_with("Wrong parser command element"));
}

TEST_F(TFormTest, TheCardsInputType) {
  // A chip card in the reader.
  zuk::sim::test_hooks::smc_answers inserted;
  inserted.insert = 0;
  zuk::sim::test_hooks::smc_set_answers(inserted);
  form(commands({"wait_smc"}));
  EXPECT_EQ(FpmTForm(fpm_), 0);
  EXPECT_EQ(number("card.input_type"), 2);
  EXPECT_EQ(parser_log.finalized, std::vector<async_res_type>{ASYNC_RES_SMC});
  // Ends the chip form, so that the second half starts with a new screen and a chain that asks
  // only for the magnetic reader.
  close_form();

  // A swiped card.
  ASSERT_EQ(mag_card_add("card", nullptr, "1234=99", nullptr, 0), 0);
  // The swipe happens inside the wait, when the form is already listening. The name is the one
  // given to mag_card_add, not the parser's.
  pump.during_wait = [](int) { mag_card_swipe("card"); };
  parser_log.finalized.clear();
  form(commands({"wait_mag"}));
  EXPECT_EQ(FpmTForm(fpm_), 0);
  EXPECT_EQ(number("card.input_type"), 1);
  EXPECT_EQ(parser_log.finalized, std::vector<async_res_type>{ASYNC_RES_MAGCARD});
}

// A browser whose exit time-out was never declared.
class BareTFormTest : public EngineTest {};

// CvbrPowerOn is called directly instead of the fixture's power_on(). The form has no commands,
// yet it does not answer 0 as in NothingToReadAnswersAtOnce: the exit time-out is read before the
// empty chain is considered.
TEST_F(BareTFormTest, AnUnreadableExitTimeoutEndsTheForm) {
  ASSERT_EQ(CvbrPowerOn(), 0);
  ScreenBook book;
  book.install();
  book.pages = {{"emb://embedded.tml#form", [](rnm_cx* r) { r->type = TFORM_SCREEN; }}};
  rnm_cx* rnm = cvbr_open_screen("emb://embedded.tml#form");
  ASSERT_NE(rnm, nullptr);
  fpm_cx* fpm = FpmInit(rnm, system_scope);
  EXPECT_EQ(FpmTForm(fpm), FPM_ERR_FORMAT);
  FpmClose(fpm);
  RnmClose(rnm);
}

}  // namespace
