// Opening screens through the render manager: the screen base's properties,
// compiled logic and content, and the render manager's own answers.
#include <gtest/gtest.h>

#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_errors.h"
#include "tests/browser/rnm/rnm_screen_fixture.h"

namespace {

// Each test writes a compiled screen image with ScrImage, one section after another, passes the
// bytes to open() and checks the rnm_cx that comes back, together with RnmErrno and the globals in
// rnm_glob. A failed open gives a null context and leaves its reason in RnmErrno. Opening and
// loading the content are separate steps: properties, settings and the kind of content are known
// after open(), while RnmLoadContent and RnmRender do the later work and can fail on a screen that
// opened well.
class ScreenTest : public RnmScreenTest {
 protected:
  // A submit screen posting nothing.
  static void submit_props(ScrImage& img) {
    img.section(SCR_HDR_KIND_PROPS).vr_text("tgt").vr_text("desc").u8(1).u8(1).nextsc().u8(0);
  }
  static std::vector<uint8_t> submit_only() {
    ScrImage img(SUBMIT_SCREEN);
    img.screen_props();
    submit_props(img);
    return img.done();
  }
  // A form with `cards` card entries, a setting and, with `prompt`, a
  // prompt block.
  static std::vector<uint8_t> form(int cards, bool prompt) {
    ScrImage img(TFORM_SCREEN);
    img.section(SCR_HDR_SETVARS).u8(0).u16(0).u8(0).vr_none().vr_text("1").str("").str("v");
    img.screen_props();
    // The section starts with three offsets: cards, PIN entry and prompt. The middle one is
    // written as zero, so the form has no PIN entry and pntPinpad stays null.
    img.section(SCR_HDR_KIND_PROPS);
    const std::size_t card_at = img.reserve16();
    img.u16(0);
    const std::size_t prompt_at = img.reserve16();
    // Patched just before the first entry is written, so the offset points at the start of the
    // card entries.
    img.patch16_here(card_at);
    for (int i = 0; i < cards; ++i) img.str("parser" + std::to_string(i)).str("p" + std::to_string(i));
    if (prompt) {
      img.patch16_here(prompt_at);
      // block_head() runs before the patch, so the block ends right behind its own head: a prompt
      // block without content.
      img.patch16_here(img.block_head());
    }
    return img.done();
  }
};

TEST_F(ScreenTest, EmptyScreenOpensAsDisplayScreen) {
  ScrImage img(EMPTY_SCREEN);
  img.screen_props();
  rnm_cx* cx = open(img.done());
  ASSERT_NE(nullptr, cx) << RnmErrno();
  // The empty kind is opened as a display screen; orig_type alone still tells what the image
  // declared.
  EXPECT_EQ(DISPLAY_SCREEN, cx->type);
  EXPECT_EQ(EMPTY_SCREEN, cx->orig_type);
  // data is a plain pointer to the screen that cx->screen owns, so it is valid only while that
  // screen lives.
  EXPECT_EQ(cx->screen.get(), cx->data);
  EXPECT_EQ(1, cx->screen->not_rendered);
  // Having nothing to load counts as success, and RnmIsEmpty then reports the screen as empty.
  EXPECT_EQ(0, RnmLoadContent(cx));
  EXPECT_EQ(1, RnmIsEmpty(cx));
  // The properties went into the context and the screen.
  EXPECT_EQ("menu.tml", cx->menu.text);
  EXPECT_EQ("cancel.tml", cx->cancel.text);
  EXPECT_EQ("next.tml", cx->nextsc.uri.text);
  EXPECT_EQ(7, RnmGetTimeout(cx));
  EXPECT_EQ(0, RnmGetInactivityBeep(cx));
  EXPECT_EQ(scope, cx->pntScope);
}

TEST_F(ScreenTest, SubmitOnlyScreenHasNothingToDraw) {
  rnm_cx* cx = open(submit_only());
  ASSERT_NE(nullptr, cx) << RnmErrno();
  EXPECT_EQ(SUBMIT_SCREEN, cx->type);
  EXPECT_EQ(1, cx->screen->not_rendered);
  EXPECT_EQ(0, RnmLoadContent(cx));
  EXPECT_EQ(1, RnmIsEmpty(cx));
  // No loader is left behind when there was no content to read.
  EXPECT_EQ(nullptr, rnm_glob->loader);
  // Nothing to draw: no focus, no error.
  EXPECT_EQ(nullptr, RnmRender(cx, RNM_RENDER, nullptr));
  EXPECT_EQ(0, RnmErrno());
}

TEST_F(ScreenTest, ContentNeedsTheFlowLayout) {
  ScrImage img(DISPLAY_SCREEN);
  img.screen_props();
  img.section(SCR_HDR_BODY);
  // The body is one block closed right behind its head. Even this empty block counts as something
  // to draw, so not_rendered is 0 below.
  img.patch16_here(img.block_head());
  rnm_cx* cx = open(img.done());
  ASSERT_NE(nullptr, cx) << RnmErrno();
  EXPECT_EQ(0, cx->screen->not_rendered);
  EXPECT_EQ(LDR_BLOCK, cx->screen->objtype);
  // The screen opened, but loading its content fails. The code is both returned and kept for
  // RnmErrno, the log names the object being built, and the loader is released.
  EXPECT_EQ(RNM_ERR_INIT, RnmLoadContent(cx));
  EXPECT_EQ(RNM_ERR_INIT, RnmErrno());
  EXPECT_NE(std::string::npos, rnm_lines().find("Last object: CBlock")) << rnm_lines();
  EXPECT_EQ(nullptr, rnm_glob->loader);
}

TEST_F(ScreenTest, RenderCommandOutOfRange) {
  rnm_cx* cx = open(submit_only());
  ASSERT_NE(nullptr, cx);
  EXPECT_EQ(nullptr, RnmRender(cx, 14, nullptr));
  // A null result alone proves nothing, because a submit screen that renders well returns null
  // too. The error code tells the two apart.
  EXPECT_EQ(RNM_ERR_RUNTIME, RnmErrno());
  EXPECT_EQ(nullptr, RnmRender(cx, -1, nullptr));
}

TEST_F(ScreenTest, FirstRenderInitialisesOnce) {
  rnm_cx* cx = open(submit_only());
  ASSERT_NE(nullptr, cx);
  EXPECT_EQ(1, cx->initf);
  (void)RnmRender(cx, RNM_DOWN, nullptr);
  // A move command does not use up the first render: initf stays 1 until RNM_RENDER clears it.
  EXPECT_EQ(1, cx->initf);
  (void)RnmRender(cx, RNM_RENDER, nullptr);
  EXPECT_EQ(0, cx->initf);
}

TEST_F(ScreenTest, BadDataOfAnAnchorIsRefused) {
  rnm_cx* cx = open(form(1, false));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  rnm_focus_element anchor;
  anchor.type = RNM_ANCHOR;
  EXPECT_EQ(RNM_ERR_BADDATA, RnmRenderBaddata(cx, &anchor));
  EXPECT_EQ(RNM_ERR_BADDATA, RnmErrno());
  // The refusal leaves data on the form's own screen, so the context stays usable as it was.
  EXPECT_EQ(cx->screen.get(), cx->data);
  // A form without a bad-data screen the same way.
  EXPECT_EQ(RNM_ERR_BADDATA, RnmRenderBaddata(cx, nullptr));
  EXPECT_EQ(cx->screen.get(), cx->data);
  // Both getters accept a null element and answer with 0 and null.
  EXPECT_EQ(0, RnmGetMaxAattempts(nullptr));
  EXPECT_EQ(nullptr, RnmGetBaddataNext(nullptr));
}

TEST_F(ScreenTest, FailedInitLeavesNoContext) {
  auto bad_length = submit_only();
  // The image itself is unchanged; one byte too many at its end is enough for the loader to refuse
  // it.
  bad_length.push_back(0);
  struct Case {
    const char* label;
    std::vector<uint8_t> image;  // empty: not in the cache
    int code;
  };
  const Case cases[] = {
      {"not cached", {}, RNM_ERR_RETRIEVE},
      {"length", bad_length, RNM_ERR_LOADER},
  };
  for (const Case& c : cases) {
    // Cleared in each round so that no image of an earlier case can be found under kUri. An empty
    // vector leaves the key out instead of storing an empty image.
    images.clear();
    if (!c.image.empty()) images[kUri] = c.image;
    EXPECT_EQ(nullptr, RnmInit(kUri)) << c.label;
    EXPECT_EQ(c.code, RnmErrno()) << c.label;
    EXPECT_EQ(nullptr, rnm_glob->root) << c.label;
    EXPECT_EQ(nullptr, rnm_glob->loader) << c.label;
  }
  // Without a current service there is no scope to open the screen in.
  service_set_current_id(nullptr);
  // This image opens in other tests, so the failure comes from the missing service and not from
  // the data.
  images[kUri] = submit_only();
  EXPECT_EQ(nullptr, RnmInit(kUri));
  EXPECT_EQ(RNM_ERR_INIT, RnmErrno());
  EXPECT_EQ(nullptr, rnm_glob->root);
}

TEST_F(ScreenTest, FormWithoutPromptHasNothingToDraw) {
  rnm_cx* cx = open(form(1, false));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  EXPECT_EQ(1, cx->screen->not_rendered);
  EXPECT_EQ(0, RnmLoadContent(cx));
  EXPECT_EQ(1, RnmIsEmpty(cx));
}

TEST_F(ScreenTest, FormKeepsEveryCard) {
  for (const bool prompt : {false, true}) {
    rnm_cx* cx = open(form(3, prompt));
    ASSERT_NE(nullptr, cx) << RnmErrno();
    const auto& cards = cx->customScrProps.form.pntCards;
    ASSERT_EQ(3u, cards.size()) << prompt;
    EXPECT_EQ("parser0", cards[0].strParser);
    // The first and the last entry are checked, which shows that the cards keep the order of the
    // image.
    EXPECT_EQ("p2", cards[2].strParserParams);
    EXPECT_EQ(nullptr, cx->customScrProps.form.pntPinpad);
    EXPECT_EQ(1u, cx->setvars.size());
    // With a prompt the content is its block.
    EXPECT_EQ(prompt ? 0 : 1, cx->screen->not_rendered);
    EXPECT_EQ(prompt ? LDR_BLOCK : LDR_TFORM, cx->screen->objtype);
    // The context is closed before the next round opens the form again with a prompt.
    close();
  }
}

TEST_F(ScreenTest, FormWithPinEntryReadsItsRecord) {
  ScrImage img(TFORM_SCREEN);
  img.screen_props();
  // The card offset is zero here and so is the prompt offset two lines on; only the PIN entry
  // offset gets patched.
  img.section(SCR_HDR_KIND_PROPS).u16(0);
  const std::size_t pin_at = img.reserve16();
  img.u16(0);
  img.patch16_here(pin_at);
  img.u8(6).u8(static_cast<uint8_t>(PINENTRY_DUKPT)).str("Enter PIN").u8(0);
  rnm_cx* cx = open(img.done());
  ASSERT_NE(nullptr, cx) << RnmErrno();
  const PinpadProperties* pin = cx->customScrProps.form.pntPinpad.get();
  ASSERT_NE(nullptr, pin);
  EXPECT_EQ(6, pin->length);
  EXPECT_EQ(PINENTRY_DUKPT, pin->type);
  EXPECT_EQ("Enter PIN", pin->strPrompt);
  EXPECT_EQ(nullptr, pin->pntPindata);
  EXPECT_EQ(cx->screen.get(), cx->data);
}

TEST_F(ScreenTest, CompiledLogicLandsInTheContext) {
  ScrImage img(DISPLAY_SCREEN);
  img.section(SCR_HDR_SETVARS).u8(0).u16(0).u8(0).vr_none().vr_text("5").str("").str("a");
  const std::size_t templ = img.here();
  img.section(SCR_HDR_STRTEMPLATES).u16(0);
  const std::size_t end_at = img.reserve16();
  // The text has one placeholder and one variable, "a", which gives the single entry in
  // getvar_list.
  img.str("t").str("%1").str("a").vr_none();
  img.patch16_here(end_at);
  // The leading zero is the link to a next record, so the list ends after "journal".
  img.section(SCR_HDR_LOGRECS).u16(0).str("journal");
  img.screen_props();
  rnm_cx* cx = open(img.done());
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(1u, cx->setvars.size());
  EXPECT_EQ("a", cx->setvars[0].varname);
  EXPECT_EQ(SETVAR_SET, cx->setvars[0].bop.op);
  ASSERT_EQ(1u, cx->strtmpls.size());
  EXPECT_EQ("t", cx->strtmpls[0].varname);
  ASSERT_EQ(1u, cx->strtmpls[0].getvar_list.size());
  ASSERT_EQ(1u, cx->logrecs.size());
  EXPECT_EQ("journal", cx->logrecs[0].name);
  (void)templ;
}

TEST_F(ScreenTest, BadLogicItemsHaveTheirSectionsCodes) {
  struct Case {
    const char* label;
    void (*write)(ScrImage&);
    int code;
  };
  const Case cases[] = {
      {"setting",
       [](ScrImage& img) {
         // The third number is 11 where a valid setting, as in the test above, has 0 and is read
         // as SETVAR_SET.
         img.section(SCR_HDR_SETVARS).u8(0).u16(0).u8(11).vr_none().vr_none().str("").str("a");
       },
       RNM_ERR_SETVAR},
      {"template",
       [](ScrImage& img) {
         img.section(SCR_HDR_STRTEMPLATES).u16(0);
         const std::size_t end = img.reserve16();
         // After the variable name comes 7, where the valid template has vr_none().
         img.str("t").str("%1").str("a").u8(7).str("x");
         img.patch16_here(end);
       },
       RNM_ERR_STRTEMPLATE},
      {"log record",
       [](ScrImage& img) {
         const std::size_t self = img.here();
         // The record's link holds its own position, so following it would never end. The list
         // must be refused, not walked forever.
         img.section(SCR_HDR_LOGRECS).u16(static_cast<uint16_t>(self)).str("journal");
       },
       RNM_ERR_LOGREC},
  };
  for (const Case& c : cases) {
    ScrImage img(DISPLAY_SCREEN);
    c.write(img);
    img.screen_props();
    EXPECT_EQ(nullptr, open(img.done())) << c.label;
    EXPECT_EQ(c.code, RnmErrno()) << c.label;
    EXPECT_EQ(nullptr, rnm_glob->root) << c.label;
    // The open failed and left no root, so the fixture's pointer is cleared before the next round.
    cx_ = nullptr;
  }
}

TEST_F(ScreenTest, NavigationModesAndCounters) {
  rnm_cx* cx = open(submit_only());
  ASSERT_NE(nullptr, cx);
  EXPECT_EQ(0, RnmReqNavMode(cx, WITH_INPUTS));
  EXPECT_EQ(1, RnmReqNavMode(cx, MESSAGE_ONLY));
  EXPECT_EQ(1, RnmReqNavMode(cx, AUTO_SUBMIT));
  // An unknown mode and a null context both answer 0 and not an error code.
  EXPECT_EQ(0, RnmReqNavMode(cx, 3));
  EXPECT_EQ(0, RnmReqNavMode(nullptr, MESSAGE_ONLY));
  // The counter is set by hand. One anchor is enough to turn both modes without input from 1 to 0.
  rnm_glob->num_of_anchors = 1;
  EXPECT_EQ(0, RnmReqNavMode(cx, MESSAGE_ONLY));
  EXPECT_EQ(0, RnmReqNavMode(cx, AUTO_SUBMIT));
  EXPECT_EQ(0, RnmIsPindata(cx));
  rnm_glob->num_of_pin_inputs = 1;
  EXPECT_EQ(1, RnmIsPindata(cx));
  // The argument is a command and not the flag's new value: 2 sets disable_rendring, 0 leaves it
  // as it is, and 1 clears it.
  RnmRenderMode(2);
  EXPECT_EQ(1, rnm_glob->disable_rendring);
  RnmRenderMode(0);
  EXPECT_EQ(1, rnm_glob->disable_rendring);
  RnmRenderMode(1);
  EXPECT_EQ(0, rnm_glob->disable_rendring);
}

TEST_F(ScreenTest, KeyVariantsOfTheNextScreenAreCounted) {
  ScrImage img(EMPTY_SCREEN);
  img.section(SCR_HDR_SCREEN_PROPS).str("").vr_none().vr_none().vr_int(0).vr_int(0);
  img.vr_text("next.tml");
  const std::size_t end = img.reserve16();
  img.u16(0).u8(SCR_OP_EQUAL).vr_none().vr_none().str("").u32(13).vr_text("key.tml").vr_int(0);
  // The end offset is patched after one variant, so the list holds exactly that one, for key 13.
  img.patch16_here(end);
  img.nextsc().str("").u8(0).u8(0);
  rnm_cx* cx = open(img.done());
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(1u, cx->nextsc.variants.size());
  EXPECT_EQ(13, cx->nextsc.variants[0].key);
  EXPECT_EQ(1, RnmIsKeyVariants(cx));
}

TEST_F(ScreenTest, CallbacksCopiedBeforeInitDoNotSurvive) {
  get_rnm_res_cb mine;
  mine.uri2data = [](const char*, uint8_t**) { return -1; };
  RnmGetResCB(&mine);
  EXPECT_EQ(mine.uri2data, rnm_glob->getres_cb.uri2data);
  // Null is ignored: the callbacks copied before stay in place.
  RnmGetResCB(nullptr);
  EXPECT_EQ(mine.uri2data, rnm_glob->getres_cb.uri2data);
  // The page cache's again: the stored image opens.
  ASSERT_NE(nullptr, open(submit_only()));
  // Opening has replaced the copied callback. A caller that wants its own has to set it after the
  // render manager is initialised.
  EXPECT_NE(mine.uri2data, rnm_glob->getres_cb.uri2data);
}

}  // namespace

namespace {

TEST_F(ScreenTest, EditedTextNeedsAFocusedInput) {
  rnm_cx* cx = open(submit_only());
  ASSERT_NE(nullptr, cx);
  // With no focused input, a text and a null pointer are both answered with 0, and no error is
  // recorded.
  EXPECT_EQ(0, RnmRenderInputText(cx, "12"));
  EXPECT_EQ(0, RnmRenderInputText(cx, nullptr));
  RnmUnlockInputText(cx);
  EXPECT_EQ(0, HmiGraphicGetAreaRefreshOption());
  EXPECT_EQ(0, RnmErrno());
}

}  // namespace
