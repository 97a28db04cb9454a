// Screens nested in a form's image: the bad-data screen (its content not
// counted as the form's, shown over the form and back) and the PIN-data
// screen (one PIN input only, shown only while the PIN add-on runs).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/rnm/CBaddata.h"
#include "browser/rnm/CPindata.h"
#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_plugin.h"
#include "browser/http/http_cache.h"
#include "browser/rnm/rnm.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "tests/browser/rnm/picture_fixture.h"
#include "tests/browser/rnm/scr_image_builder.h"
#include "utils/common/common_globals.h"
#include "utils/common/errors.h"

using namespace zuk::rnm;

namespace {

constexpr char kFormUri[] = "http://host/form.tml#s";

// On a started display, with the screen kFormUri served by the page cache.
class NestedScreenTest : public PictureTest {
 protected:
  // Static because the fetch hook is a lambda without captures and can reach the bytes in no other
  // way.
  static inline std::vector<uint8_t> image;

  void SetUp() override {
    PictureTest::SetUp();
    // The hooks replaced here are kept in previous_, so that TearDown() can put them back for the
    // tests that follow.
    previous_ = http_set_fetch_hooks({nullptr, [](const char* uri, uint8_t** data) {
                                        // The whole address is compared, fragment included; other
                                        // addresses get a negative code where a length would be
                                        // returned.
                                        if (std::strcmp(uri, kFormUri) != 0) return -32402;
                                        *data = static_cast<uint8_t*>(std::malloc(image.size() + 1));
                                        std::memcpy(*data, image.data(), image.size());
                                        return static_cast<int>(image.size());
                                      }});
  }
  void TearDown() override {
    // The screen is closed first, while the hooks and the fixture's globals it was opened with are
    // still in place; the base fixture goes last.
    if (cx_ != nullptr) RnmClose(cx_);
    plugin_started_entry.install(nullptr);
    http_set_fetch_hooks(previous_);
    PictureTest::TearDown();
  }
  // The image is set before RnmInit() because the hook serves it during that call. cx_ holds just
  // the latest screen, so a test that opens several relies on the earlier ones having failed.
  rnm_cx* open(std::vector<uint8_t> bytes) {
    image = std::move(bytes);
    cx_ = RnmInit(kFormUri);
    return cx_;
  }

  rnm_cx* cx_ = nullptr;
  http_fetch_hooks previous_;

  // An anchor holding the text `label`.
  static void anchor(ScrImage& img, const char* label) {
    img.u8(SCR_TAG_ANCHOR).u8(255);
    for (int i = 0; i < 8; ++i) img.u16(0);
    img.u16(0xFFFF).u16(0xFFFF);
    // The end is reserved here and patched after the label, since the text record is a child of
    // the anchor and has to lie inside it.
    const std::size_t end = img.reserve16();
    img.vr_text("http://h/next.tml");
    img.u8(SCR_TAG_TEXT).u8(1).u8(255).u8(0).u8(3 << 3).u8(0).u16(0xFFFF).u16(0xFFFF).str(label);
    img.patch16_here(end);
  }
  static void rule(ScrImage& img, uint16_t h) { img.u8(SCR_TAG_HR).u16(0xFFFF).u16(h); }

  // A text input on the variable `var`.
  static void text_input(ScrImage& img, const char* var) {
    img.u8(SCR_TAG_INPUT);
    const std::size_t end = img.reserve16();
    img.u8(INP_TEXT).u8(0);
    look(img);
    img.u8(8).u8(0).str(var).str("").vr_none();
    for (int i = 0; i < 4; ++i) img.vr_none();
    img.str("");
    img.patch16_here(end);
  }
  static void pin_input(ScrImage& img) {
    img.u8(SCR_TAG_PININPUT).u8(11);
    look(img);
  }
  // The two formats and borders of a form record: black on no background.
  static void look(ScrImage& img) {
    for (int i = 0; i < 2; ++i) {
      img.u8(1).u8(255).u8(0).u8(3 << 3).u8(0).u16(0xFFFF).u16(0xFFFF);
      img.u8(borderSolid).u8(1).u8(1);
    }
  }

  // A form with a bad-data screen of `baddata_anchors` anchors (or a rule
  // when 0), and cards with a prompt block of `prompt_anchors` anchors.
  static std::vector<uint8_t> form_with_baddata(int baddata_anchors, int prompt_anchors) {
    const auto anchors = [](int n) {
      // The count is captured by value, because the writer returned is run after this call is
      // over. For 0 it writes a rule 10 high, which gives the block a known height.
      return [n](ScrImage& img) {
        for (int i = 0; i < n; ++i) anchor(img, "bad");
        if (n == 0) rule(img, 10);
      };
    };
    // Passing two lambdas picks the template below; two ints would pick this overload again.
    return form_with_baddata(anchors(baddata_anchors), anchors(prompt_anchors));
  }

  // A form whose bad-data screen shows `baddata` and whose cards' prompt
  // shows `prompt` (each written into its block).
  template <typename Bad, typename Prompt>
  static std::vector<uint8_t> form_with_baddata(Bad baddata, Prompt prompt) {
    ScrImage img(TFORM_SCREEN);
    img.screen_props();
    img.section(SCR_HDR_KIND_PROPS);
    // The form's properties begin with three offsets, for the card entry, the PIN entry and the
    // prompt. The PIN entry is left at zero here, as this form has none; the other two are patched
    // when their parts are reached.
    const std::size_t card_at = img.reserve16();
    img.u16(0);
    const std::size_t prompt_at = img.reserve16();
    img.u8(SCR_TAG_BADDATA);
    const std::size_t bad_end = img.reserve16();
    img.u8(3).vr_text("http://h/give_up.tml").vr_text("5");
    const std::size_t block_end = img.block_head();
    baddata(img);
    // The block is the last thing in the bad-data record, so both ends get the same position.
    img.patch16_here(block_end);
    img.patch16_here(bad_end);
    img.patch16_here(card_at);
    img.str("mag").str("");
    img.patch16_here(prompt_at);
    const std::size_t prompt_end = img.block_head();
    prompt(img);
    img.patch16_here(prompt_end);
    return img.done();
  }

  // A form whose PIN entry shows `content` (written into its block).
  template <typename Content>
  static std::vector<uint8_t> form_with_pindata(Content content) {
    ScrImage img(TFORM_SCREEN);
    img.screen_props();
    img.section(SCR_HDR_KIND_PROPS);
    // Of the three offsets only the middle one, the PIN entry's, is filled; card entry and prompt
    // stay zero.
    img.u16(0);
    const std::size_t pin_at = img.reserve16();
    img.u16(0);
    // The PIN entry follows the offsets directly, so its offset is patched before anything else is
    // written.
    img.patch16_here(pin_at);
    img.u8(4).u8(0).str("PIN:").u8(1);
    const std::size_t end = img.reserve16();
    const std::size_t block_end = img.block_head();
    content(img);
    img.patch16_here(block_end);
    img.patch16_here(end);
    return img.done();
  }
};

TEST_F(NestedScreenTest, BadDataContentIsNotCountedAsTheForms) {
  rnm_cx* cx = open(form_with_baddata(2, 1));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
  // The bad-data screen holds two anchors and the prompt one: the count must be 1, not 3.
  EXPECT_EQ(1, rnm_glob->num_of_anchors);
  CBaddata* bad = cx->customScrProps.form.baddata.get();
  ASSERT_NE(nullptr, bad);
  ASSERT_NE(nullptr, bad->block);
  EXPECT_EQ(3, RnmGetMaxAattempts(bad));
  EXPECT_EQ("http://h/give_up.tml", RnmGetBaddataNext(bad)->text);
  EXPECT_EQ("5", bad->timeout.text);
  // Loading gives the bad-data screen no window; it gets one when it is shown.
  EXPECT_EQ(nullptr, bad->targ);
  EXPECT_EQ(0, rnm_glob->inside_table);
}

TEST_F(NestedScreenTest, BadDataInputsAreNotCountedAsTheForms) {
  // The inputs refer to these variables by name, so they are declared before the form is opened.
  for (const char* name : {"a", "b", "c"})
    ASSERT_EQ(0, VarlibAddToScope(rnm_glob->scope, name, TML_VAR_STRING, "", TML_VAR_STRING, 24, 256, nullptr));
  rnm_cx* cx = open(form_with_baddata(
      [](ScrImage& img) {
        text_input(img, "a");
        text_input(img, "b");
      },
      [](ScrImage& img) { text_input(img, "c"); }));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
  // Only the prompt's input on c counts; a and b belong to the bad-data screen.
  EXPECT_EQ(1, rnm_glob->num_of_inputs);
  EXPECT_EQ(1, RnmReqNavMode(cx, WITH_INPUTS));
  ASSERT_NE(nullptr, cx->customScrProps.form.baddata);
  ASSERT_EQ(0, RnmRenderBaddata(cx, nullptr)) << RnmErrno();
  // cx->data names the screen being shown: the bad-data screen after RnmRenderBaddata(), the form
  // again after RnmStopBaddata().
  EXPECT_EQ(cx->customScrProps.form.baddata.get(), cx->data);
  RnmStopBaddata(cx);
  EXPECT_EQ(cx->screen.get(), cx->data);
}

TEST_F(NestedScreenTest, BadDataIsShownOverTheFormAndLeft) {
  rnm_cx* cx = open(form_with_baddata(0, 0));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
  CBaddata* bad = cx->customScrProps.form.baddata.get();
  ASSERT_NE(nullptr, bad);
  ASSERT_EQ(0, RnmRenderBaddata(cx, nullptr)) << RnmErrno();
  EXPECT_EQ(bad, cx->data);
  // The bad-data screen borrows the form's window instead of making its own.
  EXPECT_EQ(cx->screen->targ, bad->targ);
  // The content is a single rule of height 10 starting at 0, so the bottom is 10.
  EXPECT_EQ(10, bad->bottom);
  RnmStopBaddata(cx);
  EXPECT_EQ(cx->screen.get(), cx->data);
  // The form's window outlives its bad-data screen.
  cx->customScrProps.form.baddata.reset();
  // The window is shared, so destroying the bad-data screen must not take it away from the form.
  EXPECT_NE(nullptr, cx->screen->targ);
}

TEST_F(NestedScreenTest, PinDataHoldsNothingButOnePinInput) {
  const struct {
    const char* label;
    void (*content)(ScrImage&);
  } cases[] = {
      {"a rule, no PIN input", [](ScrImage& img) { rule(img, 10); }},
      {"a PIN input and an anchor",
       [](ScrImage& img) {
         pin_input(img);
         anchor(img, "more");
       }},
      {"two PIN inputs",
       [](ScrImage& img) {
         pin_input(img);
         pin_input(img);
       }},
  };
  for (const auto& c : cases) {
    // Cleared in each round, so that the code left by one case cannot satisfy the check of the
    // next.
    rnm_glob->err.rnm_errno = 0;
    // The count of PIN inputs is checked while the form is opened: RnmInit() itself returns null,
    // before any content is loaded.
    EXPECT_EQ(nullptr, open(form_with_pindata(c.content))) << c.label;
    EXPECT_EQ(RNM_ERR_PIN_INPUTS, RnmErrno()) << c.label;
  }
}

// One PIN input: the PIN-data screen is shown and drawn instead of the form.
TEST_F(NestedScreenTest, PinDataIsShownInsteadOfTheForm) {
  // The add-on's name is looked up in the system scope, not in the scope of the page.
  ASSERT_EQ(0, VarlibAddToScope(system_scope, "card.pin.addon.name", TML_VAR_STRING, "pinpad", TML_VAR_STRING, 24,
                                512, nullptr));
  rnm_cx* cx = open(form_with_pindata([](ScrImage& img) { pin_input(img); }));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
  const auto& pinpad = cx->customScrProps.form.pntPinpad;
  ASSERT_NE(nullptr, pinpad);
  ASSERT_NE(nullptr, pinpad->pntPindata);
  // The PIN-data screen becomes the current one on loading already, before anything is drawn.
  EXPECT_EQ(pinpad->pntPindata.get(), cx->data);
  EXPECT_EQ(1, RnmIsPindata(cx));
  // Copies the display's bitmap, since later drawing changes it in place. Depth 8 takes one byte a
  // pixel, otherwise eight pixels share a byte: 240 x 320 makes 76800 or 9600 bytes.
  const auto shown = [this] {
    const Canvas& c = screen();
    const auto bytes = static_cast<std::size_t>(c.depth == 8 ? c.w * c.h : c.w * c.h / 8);
    return std::vector<uint8_t>(c.bm, c.bm + bytes);
  };
  // Taken before the add-on is reported as running and before RnmRender(), so a difference can
  // only come from what follows.
  const std::vector<uint8_t> before = shown();
  plugin_started_entry.install([](const char*) { return 1; });
  // The PIN input takes the focus; the drawing is the PIN-data screen's.
  EXPECT_NE(nullptr, RnmRender(cx, RNM_RENDER, nullptr));
  EXPECT_EQ(0, RnmErrno());
  EXPECT_NE(before, shown());
}

TEST_F(NestedScreenTest, PinDataReachesTheDisplayOnlyWhileTheAddOnRuns) {
  CPindata pin;
  // No variable naming the add-on.
  EXPECT_EQ(-32944, pin.send_graphics_data());
  EXPECT_STREQ("Unknown error: -32944", cvbr_strerror(-32944));
  ASSERT_EQ(0, VarlibAddToScope(system_scope, "card.pin.addon.name", TML_VAR_STRING, "pinpad", TML_VAR_STRING, 24,
                                512, nullptr));
  // Static so that the hook, a lambda without captures, can store the name it was asked about.
  static std::string asked;
  plugin_started_entry.install([](const char* name) {
    asked = name;
    return 0;
  });
  // With the add-on stopped nothing counts as failed: the result is 0. The hook is asked about the
  // variable's value, pinpad, not about the variable's name.
  EXPECT_EQ(0, pin.send_graphics_data());
  EXPECT_EQ("pinpad", asked);
  plugin_started_entry.install([](const char*) { return 1; });
  CScreen plain;
  // With the add-on running the call must give what a plain screen gives, so the two results are
  // compared without fixing a value.
  EXPECT_EQ(plain.send_graphics_data(), pin.send_graphics_data());
}

}  // namespace
