// STOP and MENU act only where the screen has the link for them; the empty
// link the compiler writes for a page without defaults is none.
#include <gtest/gtest.h>

#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/fpm.h"
#include "peripherals/peripheral/sys_keys.h"
#include "tests/browser/cvbr/engine/engine_fixture.h"

namespace {

constexpr const char* kSysKeyPage = "emb://embedded.tml";

class SystemKeyTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    power_on();
    at_page();
    book.install();
  }

  static void at_page() {
    cvbr_copy_uri(cvbr_context.uri, kSysKeyPage);
    cvbr_context.state = CVBR_ST_KEY_PROC;
    cvbr_context.state_wanted = CVBR_ST_KEY_WAIT;
  }

  // A screen of that kind whose cancel and menu links are as given.
  rnm_cx* open_screen(ScrType t, const char* cancel, const char* menu) {
    book.pages = {{kSysKeyPage, [t](rnm_cx* r) { r->type = t; }}};
    cvbr_context.rnm = cvbr_open_screen(kSysKeyPage);
    if (cvbr_context.rnm == nullptr) return nullptr;
    (void)RnmLoadContent(cvbr_context.rnm);
    cvbr_context.rnm->cancel = text_ref(cancel);
    cvbr_context.rnm->menu = text_ref(menu);
    return cvbr_context.rnm;
  }

  ScreenBook book;
  cvbr_seam_calls calls_{};
  static int key_ended_form(fpm_cx*) { return FPM_TFORM_KEY; }
};

struct SysKeyCase {
  int key;         // as the keypad gives it
  const char* to;  // where the screen's link leads
};
constexpr SysKeyCase kSysKeyCases[] = {{CVBR_KEY_STOP, "#cancelled"}, {CVBR_KEY_MENU, "#menu"}};

TEST_F(SystemKeyTest, OnADisplayScreenWithoutTheLinkTheKeyIsUnused) {
  for (const SysKeyCase& c : kSysKeyCases) {
    SCOPED_TRACE(c.key);
    at_page();
    ASSERT_NE(open_screen(DISPLAY_SCREEN, "", ""), nullptr);
    EXPECT_EQ(process_key(c.key), 0);
    EXPECT_EQ(cvbr_err_pending(), 0);
    EXPECT_STREQ(cvbr_context.uri, kSysKeyPage);
    EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_KEY_WAIT);
    // With the link the key follows it.
    cvbr_context.rnm->cancel = text_ref("#cancelled");
    cvbr_context.rnm->menu = text_ref("#menu");
    EXPECT_EQ(process_key(c.key), 0);
    EXPECT_EQ(cvbr_context.uri, std::string(kSysKeyPage) + c.to);
    EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_NEW_SCREEN);
    RnmClose(cvbr_context.rnm);
    cvbr_context.rnm = nullptr;
  }
}

TEST_F(SystemKeyTest, ATerminalFormWithoutTheLinkWaitsOn) {
  calls_ = {cvbr_seams().service_next, cvbr_seams().is_secured, key_ended_form, cvbr_seams().submit};
  cvbr_set_seams(&calls_);
  for (const SysKeyCase& c : kSysKeyCases) {
    SCOPED_TRACE(c.key);
    at_page();
    ASSERT_NE(open_screen(TFORM_SCREEN, "", ""), nullptr);
    cvbr_context.state = CVBR_ST_FORM;
    cvbr_context.state_wanted = CVBR_ST_FORM;
    (void)handle_sys_key(c.key);  // the key that ended the form
    const cvbr::Step step = process_tform();
    ASSERT_TRUE(step);
    EXPECT_EQ(*step, cvbr::Outcome::proceed);
    EXPECT_EQ(cvbr_err_pending(), 0);
    EXPECT_STREQ(cvbr_context.uri, kSysKeyPage);
    EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_FORM);
    cvbr_context.rnm->cancel = text_ref("#cancelled");
    cvbr_context.rnm->menu = text_ref("#menu");
    ASSERT_TRUE(process_tform());
    EXPECT_EQ(cvbr_context.uri, std::string(kSysKeyPage) + c.to);
    RnmClose(cvbr_context.rnm);
    cvbr_context.rnm = nullptr;
  }
}

}  // namespace
