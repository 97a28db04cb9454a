/*
 * Runs the engine's handlers one at a time against the global `cvbr_context`, without the main
 * loop that would normally call them. A test opens a screen from the fixture's book, changes the
 * fields it needs on it and calls one handler. It then reads the outcome from the return value,
 * `state_wanted`, the address and the pending error. Context and error record live on between the
 * cases of a loop, so the loops put back whatever an earlier case may have changed. Form and
 * submit exchanges are replaced through the seams, so their answers can be chosen freely.
 */
#include <gtest/gtest.h>

#include <memory>

#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/fpm.h"
#include "browser/rnm/CBaddata.h"
#include "browser/services/manager/service_manager.h"
#include "tests/browser/cvbr/engine/engine_fixture.h"
#include "tests/platforms/simulator/simulation/printer_paper.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "utils/common/errors.h"
#include "utils/cvmsg/iomsg311.h"

// Both state and address must be in place before a handler runs. SetUp leaves `state_wanted` at
// CVBR_ST_KEY_WAIT, so a test that still finds this value afterwards knows that the handler asked
// for no other state.
class HandlerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    power_on();
    cvbr_copy_uri(cvbr_context.uri, "emb://embedded.tml");
    cvbr_context.state = CVBR_ST_KEY_PROC;
    cvbr_context.state_wanted = CVBR_ST_KEY_WAIT;
    book.install();
  }

  // The book's page is keyed by the current address, so `cvbr_context.uri` must be set first. The
  // page's function gives the screen its type. The context keeps the returned screen; a test that
  // opens several closes each one itself.
  rnm_cx* open_screen(ScrType t) {
    book.pages = {{cvbr_context.uri, [t](rnm_cx* r) { r->type = t; }}};
    cvbr_context.rnm = cvbr_open_screen(cvbr_context.uri);
    if (cvbr_context.rnm != nullptr) (void)RnmLoadContent(cvbr_context.rnm);
    return cvbr_context.rnm;
  }

  // Replaces only the form and submit seams and carries over the two others as installed at that
  // moment. The engine is given the address of `calls_`, which is why the table is a member and
  // not a local.
  void answers(int (*tform_fn)(fpm_cx*), int (*submit_fn)(fpm_cx*, char*, int)) {
    calls_ = {cvbr_seams().service_next, cvbr_seams().is_secured, tform_fn, submit_fn};
    cvbr_set_seams(&calls_);
  }

  ScreenBook book;
  cvbr_seam_calls calls_{};
  // Seams are plain function pointers and cannot capture a fixture, so the answers pass through
  // statics. Their values outlive a test within one process.
  static inline int tform_answer = 0;
  static inline int submit_answer = 0;
  static inline const char* submit_uri = "";
  static int tform(fpm_cx*) { return tform_answer; }
  // Plays the exchange: the address goes into the caller's buffer, cut to `size` and terminated,
  // and the prepared code is returned.
  static int submit(fpm_cx*, char* uri, int size) {
    std::snprintf(uri, static_cast<std::size_t>(size), "%s", submit_uri);
    return submit_answer;
  }
};

TEST_F(HandlerTest, TouchOutsideEveryElementIsATimeoutKey) {
  rnm_cx* rnm = open_screen(DISPLAY_SCREEN);
  ASSERT_NE(rnm, nullptr);
  rnm->nextsc.uri = text_ref("#next");
  // Set beforehand so that the last check shows the touch itself ended the wait.
  cvbr_context.scr_wait_flag = 1;
  async_res res{};
  res.type = ASYNC_RES_TOUCH;
  res.data.coord = {10, 20};
  EXPECT_EQ(process_touch(&res), 0);
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_NEXTSC);
  EXPECT_FALSE(cvbr_context.scr_wait_flag);
}

// The screen's idle time-out, met by the wait for input: it ends the run, or
// leaves the screen through its time-out link.
TEST_F(HandlerTest, IdleTimeoutOfTheWaitExitsOrResets) {
  book.with_body = {cvbr_context.uri};  // time-outs count only on screens that show something
  ASSERT_NE(open_screen(DISPLAY_SCREEN), nullptr);
  valref later = text_ref("#later");
  // The context holds only a pointer to the link, so `later` has to outlive both cases.
  cvbr_context.to_uri = &later;
  struct Case {
    bool exit_by_to;
    cvbr::Outcome outcome;
    const char* uri;
  } cases[] = {{true, cvbr::Outcome::exit, "emb://embedded.tml"},
               {false, cvbr::Outcome::reset, "emb://embedded.tml#later"}};
  // The address is not put back between cases, so their order matters: the exit leaves it alone,
  // and the reset then adds "#later" to the same page.
  for (const Case& c : cases) {
    cvbr_context.exit_by_to = c.exit_by_to ? 1 : 0;
    timer_on(&cvbr_context.scr_idle_timer, 5);
    timers_step();
    async_res res{};
    res.type = ASYNC_RES_TIMEOUT;
    EXPECT_TRUE(ended_in(handle_per_res(&res), c.outcome)) << c.exit_by_to;
    EXPECT_STREQ(cvbr_context.uri, c.uri) << c.exit_by_to;
  }
}

// A function that cannot run reports its code twice, in the returned step and as the pending
// error. The numbers 11 and -1 belong to no function and give the same code.
TEST_F(HandlerTest, BuiltInFunctionsThatCannotRun) {
  struct Case {
    int number;
    int rc;
  } cases[] = {{11, CVBR_ERR_CALCFUNC}, {-1, CVBR_ERR_CALCFUNC}, {8, CVBR_ERR_UPDATE},
               {3, CVBR_ERR_INITM},     {6, CVBR_ERR_NO_TOUCH},  {2, CVBR_ERR_HTTP}};
  for (const Case& c : cases) {
    // Without the reset the pending code checked below could be the one left by the previous case.
    cvbr_err_ctx_reset();
    EXPECT_EQ(process_callfunc(c.number).error(), c.rc) << c.number;
    EXPECT_EQ(cvbr_err_pending(), c.rc) << c.number;
  }
  cvbr_err_ctx_reset();
  // Cleared first, so that finding it set proves function 1 asked for the page to be fetched
  // again.
  cvbr_context.retrieve_uri = 0;
  EXPECT_TRUE(ended_in(process_callfunc(1), cvbr::Outcome::proceed));
  EXPECT_TRUE(cvbr_context.retrieve_uri);
  EXPECT_TRUE(ended_in(process_callfunc(10), cvbr::Outcome::proceed));
}

TEST_F(HandlerTest, TerminalFormAnswers) {
  answers(tform, submit);
  rnm_cx* rnm = open_screen(TFORM_SCREEN);
  ASSERT_NE(rnm, nullptr);
  // Bad data with a bad-data screen: the first errors go to the variables.
  rnm->customScrProps.form.baddata = std::make_unique<zuk::rnm::CBaddata>();
  // The form's answer becomes "err.code.high" and the error code already recorded becomes
  // "err.code.low". Since the screen can show bad data, this counts as handled: the step proceeds
  // and no error stays pending.
  tform_answer = -32206;
  cvbr_error_code = -32760;
  EXPECT_TRUE(ended_in(process_tform(), cvbr::Outcome::proceed));
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_BADDATA);
  EXPECT_EQ(number("err.code.low"), -32760);
  EXPECT_EQ(number("err.code.high"), -32206);
  EXPECT_EQ(cvbr_err_pending(), 0);

  // Without one.
  rnm->customScrProps.form.baddata.reset();
  // The answer is still -32206; only the missing bad-data part turns it into an error.
  EXPECT_EQ(process_tform().error(), CVBR_ERR_NO_BADDATA);
  cvbr_err_ctx_reset();

  struct Case {
    int answer;
    int rc;  // 0: ends in `outcome`
    cvbr::Outcome outcome;
    CvbrSate wanted;
  } cases[] = {{-32217, 0, cvbr::Outcome::exit, CVBR_ST_KEY_WAIT},
               {-32201, CVBR_ERR_FPM, {}, CVBR_ST_KEY_WAIT},
               {0, 0, cvbr::Outcome::proceed, CVBR_ST_NEXTSC},
               {1, 0, cvbr::Outcome::proceed, CVBR_ST_KEY_WAIT}};
  // The answer alone decides here: -32217 ends the run, -32201 is an error, 0 moves on to the next
  // screen, and 1 leaves the wanted state at waiting for a key.
  for (const Case& c : cases) {
    cvbr_err_ctx_reset();
    cvbr_context.state_wanted = CVBR_ST_KEY_WAIT;
    tform_answer = c.answer;
    const cvbr::Step step = process_tform();
    EXPECT_EQ(step.error(), c.rc) << c.answer;
    // A step that carries an error has no outcome to compare, so the empty one in the -32201 case
    // is just a filler.
    if (c.rc == 0) {
      EXPECT_TRUE(ended_in(step, c.outcome)) << c.answer;
    }
    EXPECT_EQ(cvbr_context.state_wanted, c.wanted) << c.answer;
  }
}

TEST_F(HandlerTest, ThirdBadDataFailureFollowsTheLink) {
  rnm_cx* rnm = open_screen(TFORM_SCREEN);
  ASSERT_NE(rnm, nullptr);
  auto baddata = std::make_unique<zuk::rnm::CBaddata>();
  baddata->max_attempts = 3;
  baddata->next = text_ref("#give_up");
  rnm->customScrProps.form.baddata = std::move(baddata);
  // With a limit of 3, the first two failures count 1 and 2 and go back to the form at the same
  // address. The third reaches the limit, sets the count back to 0 and follows the link, so a
  // later form starts counting afresh.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    EXPECT_EQ(stop_baddata(), 0);
    EXPECT_EQ(cvbr_context.baddata_cnt, attempt);
    EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_FORM);
    EXPECT_STREQ(cvbr_context.uri, "emb://embedded.tml");
  }
  EXPECT_EQ(stop_baddata(), 0);
  EXPECT_EQ(cvbr_context.baddata_cnt, 0);
  EXPECT_STREQ(cvbr_context.uri, "emb://embedded.tml#give_up");
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_NEW_SCREEN);
}

// The cancel link is taken only when the user cancelled and the screen has one; otherwise the
// connection-error address is used. A missing or empty address gives CVBR_ERR_ECONN_INVALID, while
// a reference that cannot be read gives CVBR_ERR_ECONN. In both error cases the address stays as
// it was.
TEST_F(HandlerTest, FailedSubmit) {
  answers(tform, submit);
  submit_answer = -32401;
  struct Case {
    bool cancelled;
    const char* cancel;  // null: none
    int econn;           // 0 none, 1 an address, 2 an empty address, 3 a failing reference
    int rc;
    const char* uri;
  } cases[] = {
      {true, "#cancelled", 1, 0, "emb://embedded.tml#cancelled"},
      {true, nullptr, 1, 0, "emb://embedded.tml#econn"},
      {false, "#cancelled", 1, 0, "emb://embedded.tml#econn"},
      {false, nullptr, 2, CVBR_ERR_ECONN_INVALID, "emb://embedded.tml"},
      {false, nullptr, 0, CVBR_ERR_ECONN_INVALID, "emb://embedded.tml"},
      {false, nullptr, 3, CVBR_ERR_ECONN, "emb://embedded.tml"},
  };
  for (const Case& c : cases) {
    cvbr_err_ctx_reset();
    // Earlier cases moved the address to a fragment, and the book's page is keyed by it, so it
    // goes back before the screen is opened.
    cvbr_copy_uri(cvbr_context.uri, "emb://embedded.tml");
    rnm_cx* rnm = open_screen(SUBMIT_SCREEN);
    ASSERT_NE(rnm, nullptr);
    if (c.cancel != nullptr) rnm->cancel = text_ref(c.cancel);
    if (c.econn == 1) rnm->customScrProps.submit.econn.uri = text_ref("#econn");
    if (c.econn == 2) rnm->customScrProps.submit.econn.uri = text_ref("");
    if (c.econn == 3)
      VarlibValrefSet(&rnm->customScrProps.submit.econn.uri, VALREF_VARNAME, "no.such.var", 0);
    cvbr_context.canceled_by_user = c.cancelled ? 1 : 0;
    EXPECT_EQ(process_submit(), c.rc) << c.econn;
    EXPECT_STREQ(cvbr_context.uri, c.uri) << c.econn;
    // Closed and cleared here because the next case overwrites the context's pointer with a new
    // screen.
    RnmClose(cvbr_context.rnm);
    cvbr_context.rnm = nullptr;
  }
}

// The connection-error screen learns how the exchange failed: the submit's
// code, and the first error the exchange itself recorded, never one of an
// earlier operation.
TEST_F(HandlerTest, AFailedSubmitTellsItsConnectionErrorScreenWhy) {
  // Records its own error during the exchange, then fails with another code, so that the test can
  // tell which of the two lands in which variable. It has no captures and so converts to the
  // seam's function pointer.
  const auto stopped_after_the_post = [](fpm_cx*, char*, int) {
    (void)cvbr_errlow(-34568);
    return -32404;
  };
  answers(tform, stopped_after_the_post);
  rnm_cx* rnm = open_screen(SUBMIT_SCREEN);
  ASSERT_NE(rnm, nullptr);
  rnm->customScrProps.submit.econn.uri = text_ref("#econn");
  (void)cvbr_errlow(-32760);  // an earlier failure, already dealt with
  EXPECT_EQ(process_submit(), 0);
  EXPECT_STREQ(cvbr_context.uri, "emb://embedded.tml#econn");
  // The high code is the submit's answer. The low one is -34568 and not -32760, so the error
  // recorded before the exchange was not carried into it.
  EXPECT_EQ(number("err.code.high"), -32404);
  EXPECT_EQ(number("err.code.low"), -34568);
  EXPECT_EQ(cvbr_error_code, 0);
}

// A reconciliation that failed: its page's error screen, never its cancel
// link, learns why, -32621 with the step's own code, or STOP's when the
// merchant stopped it; never an earlier operation's error, not even an
// earlier STOP. A new step that failed, the same.
TEST_F(HandlerTest, AFailedReconciliationTellsItsErrorScreenWhy) {
  constexpr int kNoScope = -34606;  // the step's failure without the service's variables
  struct Case {
    const char* what;
    int earlier;  // an earlier operation's first error, already dealt with
    bool stopped;
    int low;
  } cases[] = {
      {"failed", -32760, false, kNoScope},
      {"stopped", -32760, true, -34568},
      {"failed after an earlier STOP", -34568, false, kNoScope},
  };
  // Both step types run through all three cases. The third case leaves STOP's own number behind
  // without a stop, which shows that the earlier number alone is not taken for one.
  for (const uint8_t type : {TRANS_STEP_RECONCILE, TRANS_STEP_NEW}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", step " << int{type});
      cvbr_err_ctx_reset();
      rnm_cx* rnm = open_screen(TRANS_SCREEN);
      ASSERT_NE(rnm, nullptr);
      rnm->customScrProps.trans.type = type;
      // Without a scope the step fails by itself, with no host or service needed. In the stopped
      // case STOP's code still wins over this failure.
      rnm->pntScope = nullptr;
      // The link is there to be ignored: even a stopped step has to return CVBR_ERR_TRANS instead
      // of following it.
      rnm->cancel = text_ref("#cancelled");
      (void)cvbr_errlow(c.earlier);
      cvbr_context.canceled_by_user = c.stopped ? 1 : 0;
      EXPECT_EQ(process_trans(), CVBR_ERR_TRANS);
      EXPECT_EQ(cvbr_err_pending(), CVBR_ERR_TRANS);
      EXPECT_FALSE(cvbr_context.canceled_by_user);
      (void)handle_error();
      EXPECT_EQ(number("err.code.high"), CVBR_ERR_TRANS);
      EXPECT_EQ(number("err.code.low"), c.low);
      RnmClose(cvbr_context.rnm);
      cvbr_context.rnm = nullptr;
    }
  }
}

TEST_F(HandlerTest, SubmitWhoseReplyIsAPage) {
  answers(tform, submit);
  ASSERT_NE(open_screen(SUBMIT_SCREEN), nullptr);
  submit_answer = 3;
  // The address is normalized before use: "." is dropped and "b/.." cancels out, which leaves
  // "/vas/a/reply.tml".
  submit_uri = "/vas/a/./b/../reply.tml";
  cvbr_context.retrieve_uri = 1;
  EXPECT_EQ(process_submit(), 0);
  EXPECT_STREQ(cvbr_context.uri, "/vas/a/reply.tml");
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_NEW_SCREEN);
  EXPECT_FALSE(cvbr_context.retrieve_uri);
  // An answer of 0 with no address brings no page, so the run goes on to the next screen.
  submit_answer = 0;
  submit_uri = "";
  EXPECT_EQ(process_submit(), 0);
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_NEXTSC);
}

TEST_F(HandlerTest, ReturnOnAnEmptyStack) {
  // Not an inbound run: nothing happens.
  EXPECT_EQ(process_return(), 0);
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_KEY_WAIT);
  // An inbound run with a reply buffer: the reply is built and the run ends.
  service_info* system = ServiceInfo(nullptr);
  ASSERT_NE(system, nullptr);
  tml_interface ping;
  ping.id = "ping";
  system->interfaces.push_back(ping);
  char reply[256] = {};
  // The context only borrows this buffer, and the handler may write at most `out_size` bytes to
  // it.
  cvbr_context.buff_out = reply;
  cvbr_context.out_size = sizeof reply;
  cvbr_copy_uri(cvbr_context.serv_ifc, "SYSTEM#ping");
  EXPECT_EQ(process_return(), 0);
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_EXIT);
  // An interface without return values: the reply is the bare header.
  char header[256] = {};
  const int size = iomsg_create_out_header(header, sizeof header);
  ASSERT_GT(size, 0);
  EXPECT_EQ(cvbr_context.ret_size, size);
  // Compared by length and not as C strings, because a zero byte in the header would end a string
  // comparison early.
  EXPECT_EQ(std::string(reply, static_cast<std::size_t>(size)),
            std::string(header, static_cast<std::size_t>(size)));
}

TEST_F(HandlerTest, ScreenTypesDispatch) {
  struct Case {
    ScrType type;
    CvbrSate wanted;
    int rc;
  } cases[] = {{DISPLAY_SCREEN, CVBR_ST_KEY_WAIT, 0},
               {TFORM_SCREEN, CVBR_ST_FORM, 0},
               {TRANS_SCREEN, CVBR_ST_KEY_WAIT, CVBR_ERR_TRANS},
               {CALL_SCREEN, CVBR_ST_KEY_WAIT, CVBR_ERR_WRONG_LINK},  // nothing to call: no address
               {static_cast<ScrType>(9), CVBR_ST_KEY_WAIT, CVBR_ERR_SCR_TYPE}};
  // Each case starts from the waiting state with no error, so a dispatch that fails shows as an
  // unchanged state plus its code. Type 9 matches no kind of screen and gives CVBR_ERR_SCR_TYPE.
  for (const Case& c : cases) {
    cvbr_err_ctx_reset();
    cvbr_context.state_wanted = CVBR_ST_KEY_WAIT;
    ASSERT_NE(open_screen(c.type), nullptr);
    EXPECT_EQ(screen_refresh(), c.rc) << c.type;
    EXPECT_EQ(cvbr_context.state_wanted, c.wanted) << c.type;
    RnmClose(cvbr_context.rnm);
    cvbr_context.rnm = nullptr;
  }
}

// Rendering a print screen prints it; the run then goes on at once.
TEST_F(HandlerTest, PrintScreenGoesOnToTheNextScreen) {
  zuk_test::PaperRoll paper;
  // A run opens the printer as it starts; here the handler is called alone.
  ASSERT_EQ(HmiPrinterOpen(), 0);
  cvbr_context.state_wanted = CVBR_ST_KEY_WAIT;
  book.printed = {cvbr_context.uri};
  ASSERT_NE(open_screen(PRINT_SCREEN), nullptr);
  EXPECT_EQ(screen_refresh(), 0);
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_NEXTSC);
  EXPECT_FALSE(paper.lines.empty());
  // Pairs with the open above, so that the printer is not left open for later tests.
  EXPECT_EQ(HmiPrinterClose(), 0);
}
