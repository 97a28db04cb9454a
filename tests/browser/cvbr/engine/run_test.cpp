/*
 * Runs the browser loop over small made-up pages and checks which addresses it opens, where it
 * waits for a key and how it ends. The pages come from a ScreenBook, keys are fed in from the wait
 * hook, and an address with no page fails to open. Two records are compared: book.opened lists the
 * attempts to open, while seen lists the addresses at which the loop waited. Most cases concern
 * which link answers a failure or a cancel: the screen's own, that of the screen before, or the
 * built-in error page.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "browser/cvbr/engine/cvbr_screen.h"
#include "tests/browser/cvbr/engine/engine_fixture.h"

class RunTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    power_on();
    book.install();
  }

  // A display screen on which enter follows `target`.
  static std::function<void(rnm_cx*)> on_enter(const char* target) {
    // The lambda keeps the pointer and not a copy of the text, so the target has to outlive the
    // run. String literals do.
    return [target](rnm_cx* r) { r->nextsc.variants.push_back(key_variant(kEnterKey, target)); };
  }

  // cvbr.current_uri at each blocking wait.
  void record_uris() {
    // One key is delivered per wait, for as long as there are keys left. An address is noted once
    // however often the loop waits on it, and screens that are passed through without a wait don't
    // appear.
    pump.during_wait = [this](int) {
      const std::string now = text("cvbr.current_uri");
      if (seen.empty() || seen.back() != now) seen.push_back(now);
      if (next_key_ < keys_.size()) sim_key_pressed(0, keys_[next_key_++]);
    };
  }

  // The built-in error page: an empty screen, so that the error-screen flag
  // survives it; enter leaves.
  static void error_page(rnm_cx* r) {
    r->orig_type = EMPTY_SCREEN;
    r->nextsc.variants.push_back(key_variant(kEnterKey, "exit"));
  }

  ScreenBook book;
  std::vector<std::string> seen;
};

TEST_F(RunTest, KeysFollowLinksUntilExit) {
  book.pages = {{"emb://embedded.tml", on_enter("#menu")},
                {"emb://embedded.tml#menu", on_enter("#done")},
                {"emb://embedded.tml#done", on_enter("exit")}};
  keys_ = {kRawEnter, kRawEnter, kRawEnter};
  record_uris();
  EXPECT_EQ(CvbrRun(CVBR_EMBEDDED_URI, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"emb://embedded.tml", "emb://embedded.tml#menu",
                                            "emb://embedded.tml#done"}));
  // The run was left from #done, so the screen before it is #menu; "exit" doesn't count as a
  // screen.
  EXPECT_EQ(text("cvbr.prev_screen"), "emb://embedded.tml#menu");
  // The run marker exists only while the run does.
  EXPECT_FALSE(std::filesystem::exists(host("isrunning")));
  EXPECT_FALSE(cvbr_context.browser_init);
}

TEST_F(RunTest, EmptyCancelAndErrorAddressesAreNoLinks) {
  // What a screen without those attributes carries: the document's default,
  // the empty text.
  book.pages = {{"emb://embedded.tml", [](rnm_cx* r) {
                   on_enter("exit")(r);
                   r->cancel = text_ref("");
                   r->menu = text_ref("");
                   r->errorsc.uri = text_ref("");
                 }}};
  keys_ = {kRawEnter};
  record_uris();
  capture_posts();
  // One enter has to be enough. Had an empty address been followed as a link, more than one screen
  // or an error post would show up.
  EXPECT_EQ(CvbrRun(CVBR_EMBEDDED_URI, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"emb://embedded.tml"}));
  EXPECT_FALSE(posted_with("err id:"));
  EXPECT_EQ(number("err.code.high"), 0);
}

TEST_F(RunTest, MissingPageShowsTheBuiltInErrorScreen) {
  // "#missing" has no page, so opening it fails. The post shows the fragment completed with the
  // current document's address.
  book.pages = {{"emb://embedded.tml", on_enter("#missing")}, {"emb://embedded.tml#error", error_page}};
  keys_ = {kRawEnter, kRawEnter};
  record_uris();
  capture_posts();
  EXPECT_EQ(CvbrRun(CVBR_EMBEDDED_URI, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"emb://embedded.tml", "emb://embedded.tml#error"}));
  EXPECT_EQ(cvbr_err->err_screen_flag, 1);
  EXPECT_TRUE(posted_with("RNM error.\nerr id: -32612.-32915."));
  EXPECT_TRUE(posted_with("uri: \"emb://embedded.tml#missing\""));
  // The higher code is the first half of the posted pair, -32612, and stays readable as a variable
  // after the run.
  EXPECT_EQ(number("err.code.high"), CVBR_ERR_RNM);
}

TEST_F(RunTest, ErrorScreenThatIsTheFailingLinkFallsToTheBuiltInPage) {
  // A message-only screen with a next screen waits for any key, then goes
  // to its next screen, which is also its error screen and cannot open.
  book.pages = {{"emb://embedded.tml",
                 [](rnm_cx* r) {
                   r->nextsc.uri = text_ref("emb://embedded.tml#bad");
                   r->errorsc.uri = text_ref("emb://embedded.tml#bad");
                 }},
                {"emb://embedded.tml#error", error_page}};
  keys_ = {'5', kRawEnter};
  record_uris();
  EXPECT_EQ(CvbrRun(CVBR_EMBEDDED_URI, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"emb://embedded.tml", "emb://embedded.tml#error"}));
  // "#bad" is opened only once: an error screen with the address that has just failed is skipped,
  // not tried again. It is absent from seen because nothing waited on it.
  EXPECT_EQ(book.opened, (std::vector<std::string>{"emb://embedded.tml", "emb://embedded.tml#bad",
                                                   "emb://embedded.tml#error"}));
  EXPECT_EQ(cvbr_err->err_screen_flag, 1);
}

TEST_F(RunTest, FailingErrorScreenIsTriedOnceThenTheBuiltInPage) {
  book.pages = {{"emb://embedded.tml",
                 [](rnm_cx* r) {
                   r->nextsc.variants.push_back(key_variant(kEnterKey, "#missing"));
                   // "#oops" has no page either. The loop tries it once and then goes on to the
                   // built-in page, so a broken error screen can't keep it busy.
                   r->errorsc.uri = text_ref("#oops");
                 }},
                {"emb://embedded.tml#error", error_page}};
  keys_ = {kRawEnter, kRawEnter};
  record_uris();
  EXPECT_EQ(CvbrRun(CVBR_EMBEDDED_URI, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(book.opened, (std::vector<std::string>{"emb://embedded.tml", "emb://embedded.tml#missing",
                                                   "emb://embedded.tml#oops", "emb://embedded.tml#error"}));
}

TEST_F(RunTest, AScreensOwnFailureGoesToItsOwnErrorScreen) {
  // A setting the screen cannot make fails its own set-up: its error screen
  // (or the built-in page when it has none) answers for it, never that of
  // the screen before; an error screen failing in turn into itself gives
  // way to the built-in page.
  const auto fails_with = [](const char* error) {
    return [error](rnm_cx* r) {
      r->errorsc.uri = text_ref(error);
      setvar undeclared;
      // The variable isn't declared in any scope, so the screen opens but its set-up fails. That
      // is a different path from a page that can't be opened.
      undeclared.varname = "no.such.variable";
      r->setvars.push_back(std::move(undeclared));
    };
  };
  struct Case {
    const char* b_error;
    std::vector<std::string> opened_after_b;
  };
  const Case cases[] = {
      {"#b_error", {"emb://embedded.tml#b_error"}},
      {"", {"emb://embedded.tml#error"}},
      {"#e", {"emb://embedded.tml#e", "emb://embedded.tml#error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b_error);
    book.pages = {{"emb://embedded.tml",
                   [](rnm_cx* r) {
                     on_enter("#b")(r);
                     r->errorsc.uri = text_ref("#a_error");
                   }},
                  {"emb://embedded.tml#b", fails_with(c.b_error)},
                  {"emb://embedded.tml#e", fails_with("#e")},
                  {"emb://embedded.tml#b_error", on_enter("exit")},
                  {"emb://embedded.tml#a_error", on_enter("exit")},
                  {"emb://embedded.tml#error", error_page}};
    // The list grows across runs, and so does the key position, so both are reset for each row.
    book.opened.clear();
    // One enter leaves the first page and one leaves the last. The failing screens in between take
    // no key.
    keys_ = {kRawEnter, kRawEnter};
    next_key_ = 0;
    record_uris();
    EXPECT_EQ(CvbrRun(CVBR_EMBEDDED_URI, nullptr, 0, nullptr, 0), 0);
    std::vector<std::string> opened{"emb://embedded.tml", "emb://embedded.tml#b"};
    opened.insert(opened.end(), c.opened_after_b.begin(), c.opened_after_b.end());
    EXPECT_EQ(book.opened, opened);
  }
}

TEST_F(RunTest, AScreensOwnFailureCancelledTakesItsOwnCancelLink) {
  // The user cancels while a screen that fails its own set-up opens: its
  // own cancel link answers, or without one its error screen; the cancel
  // link of the screen before is no longer in force.
  struct Case {
    const char* b_cancel;
    const char* taken;
  };
  const Case cases[] = {
      {"#b_cancel", "emb://embedded.tml#b_cancel"},
      {"", "emb://embedded.tml#b_error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b_cancel);
    book.pages = {{"emb://embedded.tml",
                   [](rnm_cx* r) {
                     on_enter("#b")(r);
                     r->cancel = text_ref("#a_cancel");
                   }},
                  {"emb://embedded.tml#b",
                   [&c](rnm_cx* r) {
                     r->cancel = text_ref(c.b_cancel);
                     r->errorsc.uri = text_ref("#b_error");
                     setvar undeclared;
                     undeclared.varname = "no.such.variable";
                     r->setvars.push_back(std::move(undeclared));
                   }},
                  {"emb://embedded.tml#a_cancel", on_enter("exit")},
                  {"emb://embedded.tml#b_cancel", on_enter("exit")},
                  {"emb://embedded.tml#b_error", on_enter("exit")}};
    book.on_open = [](const std::string& uri) {
      // Set while #b is being opened, so the flag is already up when its set-up fails.
      if (uri == "emb://embedded.tml#b") cvbr_context.canceled_by_user = 1;
    };
    book.opened.clear();
    keys_ = {kRawEnter, kRawEnter};
    next_key_ = 0;
    record_uris();
    EXPECT_EQ(CvbrRun(CVBR_EMBEDDED_URI, nullptr, 0, nullptr, 0), 0);
    // #a_cancel has a page, so following the earlier screen's link would succeed and show here.
    // With an empty cancel link the cancel falls back to #b's error screen.
    EXPECT_EQ(book.opened, (std::vector<std::string>{"emb://embedded.tml", "emb://embedded.tml#b", c.taken}));
  }
}

TEST_F(RunTest, ErrorOnTheErrorPageEndsTheRun) {
  book.pages = {};  // nothing opens
  capture_posts();
  // Two failures are enough: the start page, then the error page. The run then returns -1 and
  // doesn't try the error page again, and it still removes its run marker.
  EXPECT_EQ(CvbrRun(CVBR_EMBEDDED_URI, nullptr, 0, nullptr, 0), -1);
  EXPECT_EQ(book.opened, (std::vector<std::string>{"emb://embedded.tml", "emb://embedded.tml#error"}));
  EXPECT_EQ(text("cvbr.current_uri"), "emb://embedded.tml#error");
  EXPECT_FALSE(std::filesystem::exists(host("isrunning")));
}

TEST_F(RunTest, UserCancelDuringAnErrorTakesTheCancelLink) {
  book.pages = {{"emb://embedded.tml",
                 [](rnm_cx* r) {
                   r->nextsc.variants.push_back(key_variant(kEnterKey, "#fails"));
                   r->cancel = text_ref("#cancelled");
                   r->errorsc.uri = text_ref("#oops");
                 }},
                // The user cancels while the page is being opened.
                {"emb://embedded.tml#cancelled", on_enter("exit")}};
  book.on_open = [](const std::string& uri) {
    // "#fails" has no page, so unlike a screen that fails its own set-up it never replaces the
    // first one. The first screen's links are still in force, and its cancel link wins over #oops.
    if (uri == "emb://embedded.tml#fails") cvbr_context.canceled_by_user = 1;
  };
  keys_ = {kRawEnter, kRawEnter};
  record_uris();
  EXPECT_EQ(CvbrRun(CVBR_EMBEDDED_URI, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(book.opened, (std::vector<std::string>{"emb://embedded.tml", "emb://embedded.tml#fails",
                                                   "emb://embedded.tml#cancelled"}));
}

TEST_F(RunTest, CrashedRunStartsFromTheEmbeddedPage) {
  set_text("terminal.password", "secret");
  set_int("err.check_crash", 1);
  book.pages = {{CVBR_CRASH_NOTICE_URI, on_enter("exit")}};
  keys_ = {kRawEnter};
  record_uris();
  // The service address asked for is never waited on. The crash flag sends the run to the notice
  // page instead, and direct_service stays off.
  EXPECT_EQ(CvbrRun("/vas/services/other.tml", nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{CVBR_CRASH_NOTICE_URI}));
  EXPECT_FALSE(cvbr_context.direct_service);
}

// set_state only fills state_wanted, possibly with a substitute, and next_state makes it the
// current state. Only the _NXT states substitute: NEW_SCR_NXT asked for SCR_INIT gives
// SCR_INIT_NXT, and that asked for SCR_REFRESH gives NEXTSC, so the screen is passed without a
// refresh. Bad data and exit go through unchanged.
TEST(CvbrState, PassThroughSubstitutions) {
  struct Case {
    CvbrSate current;
    CvbrSate wanted;
    CvbrSate result;
  } cases[] = {
      {CVBR_ST_NEW_SCR_NXT, CVBR_ST_SCR_INIT, CVBR_ST_SCR_INIT_NXT},
      {CVBR_ST_SCR_INIT_NXT, CVBR_ST_SCR_REFRESH, CVBR_ST_NEXTSC},
      {CVBR_ST_NEW_SCREEN, CVBR_ST_SCR_INIT, CVBR_ST_SCR_INIT},
      {CVBR_ST_SCR_INIT, CVBR_ST_SCR_REFRESH, CVBR_ST_SCR_REFRESH},
      {CVBR_ST_NEW_SCR_NXT, CVBR_ST_BADDATA, CVBR_ST_BADDATA},
      {CVBR_ST_SCR_INIT_NXT, CVBR_ST_EXIT, CVBR_ST_EXIT},
  };
  for (const Case& c : cases) {
    cvbr_context.state = c.current;
    set_state(c.wanted);
    EXPECT_EQ(cvbr_context.state_wanted, c.result) << c.current << " " << c.wanted;
    next_state();
    EXPECT_EQ(cvbr_context.state, c.result);
  }
}

// Time-outs count only on screens that show something.
TEST_F(RunTest, ExitTimeoutEndsAnIdleRun) {
  // In seconds, while pump.now counts milliseconds, hence the 2000 below. The page has no links
  // and no keys are queued, so only this time-out can end the run.
  set_int("cvbr.exit_timeout", 2);
  book.pages = {{"emb://embedded.tml", [](rnm_cx*) {}}};
  book.with_body = {"emb://embedded.tml"};
  record_uris();
  EXPECT_EQ(CvbrRun(CVBR_EMBEDDED_URI, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(book.opened, (std::vector<std::string>{"emb://embedded.tml"}));
  EXPECT_GE(pump.now, 2000);  // two seconds of the virtual clock went by
}

TEST_F(RunTest, TimedVariantIsFollowedAfterItsTimeout) {
  book.pages = {{"emb://embedded.tml",
                 [](rnm_cx* r) {
                   tml_variant v;
                   const int32_t seconds = 1;
                   // The variant carries a time-out and an address but no key, so time alone
                   // selects it.
                   VarlibValrefSet(&v.timeout, VALREF_INT, &seconds, 4);
                   v.uri = text_ref("#later");
                   r->nextsc.variants.push_back(std::move(v));
                 }},
                {"emb://embedded.tml#later", on_enter("exit")}};
  book.with_body = {"emb://embedded.tml"};
  keys_ = {};
  record_uris();
  // Takes the place of the hook that record_uris has just set. Enter is sent only once #later is
  // showing, so the first page can be left only by its timer. keys_ is empty, and next_key_ serves
  // merely to send that key once.
  pump.during_wait = [this](int) {
    const std::string now = text("cvbr.current_uri");
    if (seen.empty() || seen.back() != now) seen.push_back(now);
    if (now == "emb://embedded.tml#later" && next_key_ == 0) {
      ++next_key_;
      sim_key_pressed(0, kRawEnter);
    }
  };
  EXPECT_EQ(CvbrRun(CVBR_EMBEDDED_URI, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"emb://embedded.tml", "emb://embedded.tml#later"}));
}
