// A small form drawn through the render manager on a started display: text
// and password fields, a button and a link with a background, before and
// after the focus moves onto a field, and the text the engine hands over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "browser/http/http_cache.h"
#include "browser/rnm/CInpBase.h"
#include "browser/rnm/CUnit.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_cx.h"
#include "browser/services/services.h"
#include "tests/browser/rnm/golden_screen.h"
#include "tests/browser/rnm/layout_fixture.h"
#include "tests/browser/rnm/scr_image_builder.h"
#include "tools/scrlgen/scrl_bitmaps.h"
#include "varlib/varlib.h"
#include "varlib/varlib_access.h"
#include "platforms/terminal/terminfo/terminal_info.h"

namespace {

constexpr char kFormPage[] = "http://host/form.tml#s";

class FormScreenTest : public LayoutTest {
 protected:
  static inline std::vector<uint8_t> image;

  void SetUp() override {
    LayoutTest::SetUp();
    ASSERT_EQ(0, VarlibInit(0));
    service_set_current_id("svc");
    auto scope = VarlibCreateScope("svc");
    ASSERT_TRUE(scope.ok());
    scope_ = *scope;
    for (const char* name : {"card", "pin"})
      ASSERT_EQ(0, VarlibAddToScope(scope_, name, TML_VAR_STRING, "", TML_VAR_STRING, 24, 256, nullptr));
    std::filesystem::create_directories(root_ / "images");
    for (const auto& bitmap : zuk::scrlgen::kArrowBitmaps) {
      const auto bytes = zuk::scrlgen::arrow_bitmap_file(bitmap);
      write_host(root_ / "images" / std::string(bitmap.name), std::string(bytes.begin(), bytes.end()));
    }
    previous_ = http_set_fetch_hooks({nullptr, [](const char* uri, uint8_t** data) {
                                        if (std::strcmp(uri, kFormPage) != 0) return -32402;
                                        *data = static_cast<uint8_t*>(std::malloc(image.size() + 1));
                                        std::memcpy(*data, image.data(), image.size());
                                        return static_cast<int>(image.size());
                                      }});
    image = page();
  }
  void TearDown() override {
    if (cx_ != nullptr) RnmClose(cx_);
    http_set_fetch_hooks(previous_);
    rnm_glob->reset();
    VarlibClose();
    service_set_current_id(nullptr);
    LayoutTest::TearDown();
  }

  // Black text on no background (15: transparent); focused fields on a
  // light grey.
  static void format(ScrImage& img, uint8_t bg = 15) {
    img.u8(0).u8(bg).u8(0).u8(3 << 3).u8(0).u16(0xFFFF).u16(0xFFFF);
  }
  static void text(ScrImage& img, const std::string& s) {
    img.u8(SCR_TAG_TEXT);
    format(img);
    img.str(s);
  }
  static void field(ScrImage& img, uint8_t type, uint8_t size, const char* var, const char* value) {
    img.u8(SCR_TAG_INPUT);
    const std::size_t end = img.reserve16();
    img.u8(type).u8(0);
    format(img);
    img.u8(borderSolid).u8(1).u8(0);
    format(img, 0xDA);
    img.u8(borderSolid).u8(2).u8(0);
    img.u8(size).u8(0).str(var).str("").vr_text(value);
    for (int i = 0; i < 4; ++i) img.vr_none();
    img.str("");
    img.patch16_here(end);
  }

  // Two labelled fields, a button and a link with a background.
  static std::vector<uint8_t> page() {
    ScrImage img(DISPLAY_SCREEN);
    img.screen_props();
    img.section(SCR_HDR_BODY);
    img.u8(SCR_TAG_BLOCK);
    const std::size_t root_end = img.reserve16();
    img.u8(15).bytes(16).u16(0xFFFF).u16(0xFFFF).str("").u8(0);
    text(img, "Card: ");
    field(img, INP_TEXT, 12, "card", "4000 1234");
    text(img, "\nPIN: ");
    field(img, INP_PASSWORD, 4, "pin", "1234");
    text(img, "\n");
    img.u8(SCR_TAG_BUTTON).u8(INP_SUBMIT);
    format(img);
    img.u8(borderSolid).u8(1).u8(0);
    format(img);
    img.u8(borderSolid).u8(1).u8(0);
    img.str("Pay");
    text(img, " ");
    img.u8(SCR_TAG_ANCHOR).u8(0xB6);
    for (int i = 0; i < 8; ++i) img.u16(0);
    img.u16(0xFFFF).u16(0xFFFF);
    const std::size_t anchor_end = img.reserve16();
    img.vr_text("help.tml");
    text(img, "Help");
    img.patch16_here(anchor_end);
    img.patch16_here(root_end);
    return img.done();
  }

  rnm_cx* opened() {
    cx_ = RnmInit(kFormPage);
    if (cx_ != nullptr && RnmLoadContent(cx_) != 0) return nullptr;
    return cx_;
  }
  zuk_test::RgbPicture shown() { return zuk_test::display_picture_rgb(screen()); }

  tml_scope* scope_ = nullptr;
  rnm_cx* cx_ = nullptr;
  http_fetch_hooks previous_;
};

TEST_F(FormScreenTest, FieldsButtonAndLinkFocusedAndNot) {
  // A high-quality screen: the button stands raised.
  terminal_info.capabilities |= HW_COLOR_SCR;
  rnm_cx* cx = opened();
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(2u, rnm_glob->inputs.size());
  // The first rendering gives the fields their values and the focus to the
  // first of them.
  rnm_focus_element* focus = RnmRender(cx, RNM_RENDER, nullptr);
  ASSERT_NE(nullptr, focus) << RnmErrno();
  EXPECT_EQ("card", focus->focusElements.input.varname);
  EXPECT_EQ("4000 1234", std::string(*VarlibReadString(scope_, "card")));
  const zuk_test::RgbPicture first = shown();
  EXPECT_TRUE(zuk_test::matches_approved(first, "form_8550"));

  // The engine's text while editing stays through one more redraw, and the
  // variable's value comes back once it is unlocked.
  ASSERT_EQ(0, RnmRenderInputText(cx, "4000 12"));
  const zuk_test::RgbPicture edited = shown();
  EXPECT_FALSE(edited == first);
  (void)RnmRender(cx, RNM_RENDER, nullptr);
  EXPECT_TRUE(shown() == edited);
  RnmUnlockInputText(cx);
  (void)RnmRender(cx, RNM_RENDER, nullptr);
  EXPECT_TRUE(shown() == first);

  // A touch moves the focus on to the PIN field.
  const zuk::rnm::CUnit& pin = *rnm_glob->inputs[1]->inp;
  focus = RnmProcessTouch(cx, static_cast<int16_t>(pin.x_glob + 2), static_cast<int16_t>(pin.y_glob + 2));
  ASSERT_NE(nullptr, focus) << RnmErrno();
  EXPECT_EQ("pin", focus->focusElements.input.varname);
  EXPECT_TRUE(zuk_test::matches_approved(shown(), "form_8550_next"));
}

// A kept text stays in its field through every drawing, the focus elsewhere,
// until it is released.
TEST_F(FormScreenTest, KeptTextStaysShownUntilReleased) {
  rnm_cx* cx = opened();
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_NE(nullptr, RnmRender(cx, RNM_RENDER, nullptr)) << RnmErrno();
  rnm_focus_element* card = &rnm_glob->inputs[0]->focus_info;
  ASSERT_NE(card, RnmRender(cx, RNM_NEXT, nullptr));
  const zuk_test::RgbPicture plain = shown();

  ASSERT_EQ(0, RnmKeepInputText(cx, card, "4000 12"));
  (void)RnmRender(cx, RNM_RENDER, nullptr);
  const zuk_test::RgbPicture kept = shown();
  EXPECT_FALSE(kept == plain);
  (void)RnmRender(cx, RNM_RENDER, nullptr);
  EXPECT_TRUE(shown() == kept);
  EXPECT_EQ("4000 1234", std::string(*VarlibReadString(scope_, "card")));

  RnmReleaseInputText(cx, card);
  (void)RnmRender(cx, RNM_RENDER, nullptr);
  EXPECT_TRUE(shown() == plain);
}

}  // namespace
