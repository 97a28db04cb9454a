/*
 * Checks how `cvbr_follow_link` turns a link into the next address and wanted state, and how the
 * screen's time-outs are chosen. Tests set a starting address with `at`, follow one link, then
 * read the context, the "cvbr." variables and the error record. All of these are global, so loops
 * set the address again for each case. A link that opens a screen moves the address and asks for
 * CVBR_ST_NEW_SCREEN; one that ends the run leaves the address alone.
 */
#include <gtest/gtest.h>

#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/fpm.h"
#include "browser/services/manager/service_manager.h"
#include "tests/browser/cvbr/engine/engine_fixture.h"

class LinkTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    power_on();
    at("emb://embedded.tml");
  }

  // Changes only the address and states. The current service, the flags and the error record stay
  // as they are, and tests that depend on them set them separately.
  static void at(const char* uri) {
    cvbr_copy_uri(cvbr_context.uri, uri);
    cvbr_context.state = CVBR_ST_KEY_PROC;
    cvbr_context.state_wanted = CVBR_ST_KEY_WAIT;
  }

  // A screen opened on the current address, owned by the context.
  static rnm_cx* open_screen() {
    cvbr_context.rnm = RnmInit(cvbr_context.uri);
    return cvbr_context.rnm;
  }

  // What the replaced service seam answers; static because the seam is a plain function pointer.
  static inline int next_answer = 0;
  static int answer_next(const char*, char*) { return next_answer; }
};

TEST_F(LinkTest, SpecialLinks) {
  struct Case {
    const char* link;
    bool direct;
    const char* uri;  // the address after it
    CvbrSate wanted;
  } cases[] = {
      {"exit", false, "emb://embedded.tml", CVBR_ST_EXIT},  // the system service
      {"exit", true, "emb://embedded.tml", CVBR_ST_EXIT},
      {"idle://idle.tml", true, "emb://embedded.tml", CVBR_ST_EXIT},
      {"idle://idle.tml", false, "/vas/services/idle.tml", CVBR_ST_NEW_SCREEN},
      {"/", false, "/vas/services/idle.tml", CVBR_ST_NEW_SCREEN},
      {"#next", false, "emb://embedded.tml#next", CVBR_ST_NEW_SCREEN},
      {"emb://other.tml#s", false, "emb://other.tml#s", CVBR_ST_NEW_SCREEN},
  };
  // In the system service "exit" ends the run either way, but the idle page ends it only for a
  // direct service and is otherwise opened as a file. A fragment is added to the current page,
  // while a full address replaces it.
  for (const Case& c : cases) {
    at("emb://embedded.tml");
    cvbr_context.direct_service = c.direct ? 1 : 0;
    // Set before every link to show that following one clears an earlier cancel.
    cvbr_context.canceled_by_user = 1;
    EXPECT_EQ(cvbr_follow_link(c.link, 0), 0) << c.link;
    EXPECT_STREQ(cvbr_context.uri, c.uri) << c.link;
    EXPECT_EQ(cvbr_context.state_wanted, c.wanted) << c.link;
    EXPECT_FALSE(cvbr_context.canceled_by_user) << c.link;
    // The two variables are checked only when a screen opens: the current address is the new one
    // and the previous screen is the one just left.
    if (c.wanted == CVBR_ST_NEW_SCREEN) {
      EXPECT_EQ(text("cvbr.current_uri"), c.uri) << c.link;
      EXPECT_EQ(text("cvbr.prev_screen"), "emb://embedded.tml") << c.link;
    }
  }
}

TEST_F(LinkTest, BackReturnsToThePreviousScreen) {
  ASSERT_EQ(cvbr_follow_link("#two", 0), 0);
  ASSERT_EQ(cvbr_follow_link("back", 0), 0);
  EXPECT_STREQ(cvbr_context.uri, "emb://embedded.tml");
}

TEST_F(LinkTest, ExitFromAnotherServiceGoesToTheIdlePage) {
  // The service is subscribed and enabled before it is made current; the check after ServiceSet
  // makes sure the test really starts outside the system service.
  ASSERT_EQ(ServiceProcessCommand("shop", SRV_OP_SUBSCRIBE, 7, 0, 0), 0);
  ASSERT_EQ(ServiceProcessCommand("shop", SRV_OP_ENABLE, 7, 0, 0), 0);
  ServiceSet("shop");
  ASSERT_EQ(ServiceIsSystem(), 0);
  at("shop:///pay.tml");
  ASSERT_EQ(cvbr_follow_link("exit", 0), 0);
  EXPECT_STREQ(cvbr_context.uri, "/vas/services/idle.tml");
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_NEW_SCREEN);
  EXPECT_EQ(ServiceIsSystem(), 1);  // the idle page is the system's
}

TEST_F(LinkTest, SamePageIsNotFetchedAgainUnlessAFetchIsPending) {
  struct Case {
    const char* from;
    const char* link;
    bool pending;
    bool fetch;
  } cases[] = {
      {"emb://embedded.tml#a", "#b", false, false},
      {"emb://embedded.tml#a", "#b", true, true},
      {"emb://embedded.tml#a", "emb://other.tml", false, true},
      {"emb://embedded.tml", "emb://embedded.tml", false, false},
  };
  // Only the part before "#" decides whether the page is the same, so going from "#a" to "#b"
  // needs no fetch. A fetch that is already pending survives even a link within the page.
  for (const Case& c : cases) {
    at(c.from);
    cvbr_context.retrieve_uri = c.pending ? 1 : 0;
    ASSERT_EQ(cvbr_follow_link(c.link, 0), 0);
    EXPECT_EQ(cvbr_context.retrieve_uri, c.fetch ? 1u : 0u) << c.from << " " << c.link;
  }
}

// A compiled screen without a menu carries the empty default, which is no link.
TEST_F(LinkTest, CancelAndMenuNeedTheScreensLink) {
  EXPECT_EQ(cvbr_follow_link("cancel", 0), CVBR_ERR_WRONG_LINK);  // no screen
  cvbr_err_ctx_reset();
  rnm_cx* rnm = open_screen();
  ASSERT_NE(rnm, nullptr);
  EXPECT_EQ(cvbr_follow_link("menu", 0), CVBR_ERR_WRONG_LINK);
  EXPECT_EQ(cvbr_err_pending(), CVBR_ERR_WRONG_LINK);
  cvbr_err_ctx_reset();
  rnm->cancel = text_ref("#cancelled");
  EXPECT_EQ(cvbr_follow_link("cancel", 0), 0);
  EXPECT_STREQ(cvbr_context.uri, "emb://embedded.tml#cancelled");
}

TEST_F(LinkTest, EmptyLinkIsAWrongAddress) {
  // A null link is refused, but still fills the error record, with "unknown" in place of an
  // address.
  EXPECT_EQ(cvbr_follow_link(nullptr, 0), CVBR_ERR_WRONG_URI);
  EXPECT_EQ(cvbr_err->type, URI_ERROR);
  EXPECT_STREQ(cvbr_err->ctx.uri, "unknown");
}

TEST_F(LinkTest, ServiceManagersAnswers) {
  struct Case {
    int answer;
    int rc;
  } cases[] = {{-34400, CVBR_ERR_SERVICE_UNAVAILABLE}, {-34401, CVBR_ERR_SERVICE}, {0, 0}, {1, 0}, {2, 0}};
  // Only the service answer is replaced. The seams are handed over by address, so this table must
  // last until the final call of the test.
  const cvbr_seam_calls calls{answer_next, cvbr_seams().is_secured, cvbr_seams().tform, cvbr_seams().submit};
  cvbr_set_seams(&calls);
  for (const Case& c : cases) {
    cvbr_err_ctx_reset();
    at("emb://embedded.tml");
    // A marker value: after a refused link it must still be there, which shows that the variable
    // is written only once the service manager has agreed. Negative answers refuse the link, and
    // 0, 1 and 2 all let it through.
    set_text("cvbr.current_uri", "unchanged");
    next_answer = c.answer;
    EXPECT_EQ(cvbr_follow_link("#s", 0), c.rc) << c.answer;
    EXPECT_EQ(cvbr_err_pending(), c.rc) << c.answer;
    EXPECT_EQ(text("cvbr.current_uri"), c.rc == 0 ? "emb://embedded.tml#s" : "unchanged") << c.answer;
    if (c.rc != 0) {
      EXPECT_EQ(cvbr_err->err_reason, c.answer);
    }
  }
  // The same service is kept without asking.
  next_answer = -34400;
  cvbr_err_ctx_reset();
  // With 1 as the second argument the refusal prepared above has no effect, so the seam was not
  // consulted.
  EXPECT_EQ(cvbr_follow_link("#t", 1), 0);
}

TEST_F(LinkTest, ExitTimeoutAgainstTheVariantTimeout) {
  struct Case {
    int exit_to;
    int variant_to;  // 0: no timed variant
    bool exit_by_to;
    int form_to;
  } cases[] = {
      {20, 30, true, 0}, {40, 30, false, 30}, {0, 30, false, 30}, {20, 0, true, 0}, {0, 0, false, 0}};
  rnm_cx* rnm = open_screen();
  ASSERT_NE(rnm, nullptr);
  // The shorter time-out wins and 0 means none: 20 against 30 exits by time-out, 40 against 30
  // leaves the variant in charge. The form gets the variant's time only when the variant wins.
  for (const Case& c : cases) {
    rnm->nextsc.variants.clear();
    if (c.variant_to != 0) {
      tml_variant v;
      VarlibValrefSet(&v.timeout, VALREF_INT, &c.variant_to, 4);
      v.uri = text_ref("#later");
      rnm->nextsc.variants.push_back(std::move(v));
    }
    set_int("cvbr.exit_timeout", c.exit_to);
    int timeout = 0;
    ASSERT_EQ(screen_timeout_set(&timeout), 0);
    EXPECT_EQ(cvbr_context.exit_by_to, c.exit_by_to ? 1u : 0u) << c.exit_to << " " << c.variant_to;
    EXPECT_EQ(fpm_getVariantTimeout(), c.form_to) << c.exit_to << " " << c.variant_to;
    // The variant's link is kept even when the exit time-out wins, as in the case 20 against 30.
    EXPECT_EQ(cvbr_context.to_uri != nullptr, c.variant_to != 0);
    const int idle = c.exit_by_to ? c.exit_to : c.variant_to;
    // The timer counts hundredths of the configured unit, so 20 becomes 2000. With neither
    // time-out set it is 0.
    EXPECT_EQ(cvbr_context.scr_idle_timer.timeout, static_cast<uint32_t>(idle * 100));
  }
}
