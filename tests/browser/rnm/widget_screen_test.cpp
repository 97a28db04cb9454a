// A screen of every form widget, opened, laid out and drawn through the
// render manager on a started display: approved pictures closed and open,
// focused and not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "browser/http/http_cache.h"
#include "browser/rnm/CDropDown.h"
#include "browser/rnm/CList.h"
#include "browser/rnm/CScreen.h"
#include "browser/rnm/CTextArea.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/services/services.h"
#include "tests/browser/rnm/scr_image_builder.h"
#include "tests/browser/rnm/screen_png.h"
#include "tests/browser/rnm/widget_fixture.h"

using namespace zuk::rnm;

namespace {

constexpr char kWidgetPage[] = "http://host/widgets.tml#s";

class WidgetScreenTest : public WidgetTest {
 protected:
  static inline std::vector<uint8_t> image;

  void SetUp() override {
    WidgetTest::SetUp();
    declare("agree", "yes");
    declare("mode", "card");
    declare("note", "");
    declare("pick", "b");
    declare("size", "");
    previous_ = http_set_fetch_hooks({nullptr, [](const char* uri, uint8_t** data) {
                                        if (std::strcmp(uri, kWidgetPage) != 0) return -32402;
                                        *data = static_cast<uint8_t*>(std::malloc(image.size() + 1));
                                        std::memcpy(*data, image.data(), image.size());
                                        return static_cast<int>(image.size());
                                      }});
  }
  void TearDown() override {
    if (cx_ != nullptr) RnmClose(cx_);
    http_set_fetch_hooks(previous_);
    WidgetTest::TearDown();
  }

  // Check box, radio buttons, text area, list box and drop-down, each on
  // a line of its own after a caption.
  // With `compact`, only the boxes and the drop-down.
  static std::vector<uint8_t> page(bool empty_size = false, bool mono = false, bool compact = false) {
    ScrImage img(DISPLAY_SCREEN);
    img.screen_props();
    img.section(SCR_HDR_BODY);
    WidgetRecords r(img.here());
    if (mono) r.colours(1, 0);
    r.block();
    r.block().input(INP_CHECKBOX, "agree", "yes").text(" I agree").end();
    r.block().input(INP_RADIO, "mode", "card").text(" Card ").input(INP_RADIO, "mode", "cash").text(" Cash").end();
    if (!compact) {
      r.block().text("Note ").input(INP_TEXTAREA, "note", "Leave the parcel at the door, please.", 2, 14).end();
      r.block().text("Pick").end();
      r.list(3, 1, "pick", "apple;banana;cherry;date");
    }
    r.block().text("Size ").list(1, 0, "size", empty_size ? "" : "small;medium;large").end();
    r.end();
    for (uint8_t b : r.bytes()) img.u8(b);
    return img.done();
  }

  rnm_cx* open(std::vector<uint8_t> bytes) {
    image = std::move(bytes);
    cx_ = RnmInit(kWidgetPage);
    return cx_;
  }

  zuk_test::RgbPicture display_picture() {
    Canvas& c = screen();
    zuk_test::RgbPicture p{static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h), {}};
    for (int yy = 0; yy < c.h; ++yy)
      for (int xx = 0; xx < c.w; ++xx) {
        const int v = screen_pixel(xx, yy);
        const auto grey = static_cast<uint8_t>(c.depth == 8 ? v : (v != 0 ? 0 : 255));
        p.rgb.insert(p.rgb.end(), {grey, grey, grey});
      }
    return p;
  }

  void expect_approved(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path approved = fs::path(ZUK_RNM_GOLDEN_DIR) / (name + ".png");
    const fs::path actual_path = fs::path(ZUK_RNM_GOLDEN_DIR) / (name + ".actual.png");
    std::ifstream in(approved, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto expected = zuk_test::decode_rgb_png(bytes);
    const zuk_test::RgbPicture actual = display_picture();
    const bool same = expected.has_value() && *expected == actual;
    if (same) {
      fs::remove(actual_path);
    } else {
      const auto out = zuk_test::encode_rgb_png(actual);
      std::ofstream(actual_path, std::ios::binary)
          .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    }
    EXPECT_TRUE(same) << "see " << actual_path;
  }

  // The first widget of type T in the screen's tree.
  template <typename T>
  T* find(const CBlock& block) {
    for (const auto& child : block.items) {
      if (auto* t = dynamic_cast<T*>(child.get())) return t;
      if (auto* inner = dynamic_cast<const CBlock*>(child.get())) {
        if (T* t = find<T>(*inner)) return t;
      }
    }
    return nullptr;
  }
  template <typename T>
  T* find() {
    return find<T>(*cx_->screen->block);
  }
  // Moves the screen's focus to `f`, as a touch would.
  void focus(rnm_focus_element* f) {
    CScreen& screen = *cx_->screen;
    if (screen.focused != nullptr) (void)static_cast<CDrawable*>(screen.focused->ptr)->select();
    screen.focused = f;
    (void)static_cast<CDrawable*>(f->ptr)->select();
  }

  rnm_cx* cx_ = nullptr;
  http_fetch_hooks previous_;
};

TEST_F(WidgetScreenTest, FirstRenderingFocusesTheCheckBox) {
  rnm_cx* cx = open(page());
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
  rnm_focus_element* first = RnmRender(cx, RNM_RENDER, nullptr);
  EXPECT_EQ(0, RnmErrno());
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(INP_CHECKBOX, first->focusElements.input.type);
  EXPECT_EQ("Leave the parcel at the door, please.", var("note"));
  expect_approved("widgets_initial");
}

TEST_F(WidgetScreenTest, ListFocusedThenOpenThenSubmitted) {
  rnm_cx* cx = open(page());
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
  RnmRender(cx, RNM_RENDER, nullptr);
  CList* list = find<CList>();
  ASSERT_NE(nullptr, list);
  focus(&list->focus_info);
  RnmRender(cx, RNM_RENDER, nullptr);
  expect_approved("widgets_list_focused");
  EXPECT_EQ(&list->focus_info, RnmRender(cx, RNM_ENTER, &list->focus_info));
  EXPECT_TRUE(list->is_open());
  RnmRender(cx, RNM_DOWN, &list->focus_info);
  RnmRender(cx, RNM_NUMKEY, &list->focus_info);
  RnmRender(cx, RNM_DOWN, &list->focus_info);
  RnmRender(cx, RNM_NUMKEY, &list->focus_info);
  RnmRender(cx, RNM_RENDER, nullptr);
  EXPECT_EQ(0, RnmErrno());
  expect_approved("widgets_list_open");
  RnmRender(cx, RNM_SUBMIT, &list->focus_info);
  EXPECT_FALSE(list->is_open());
  EXPECT_EQ("banana;cherry", var("pick"));
}

TEST_F(WidgetScreenTest, DropDownOpenThenSubmitted) {
  rnm_cx* cx = open(page());
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
  RnmRender(cx, RNM_RENDER, nullptr);
  CDropDown* drop = find<CDropDown>();
  ASSERT_NE(nullptr, drop);
  rnm_focus_element* f = &drop->list_box->focus_info;
  focus(f);
  RnmRender(cx, RNM_ENTER, f);
  EXPECT_TRUE(drop->is_open());
  EXPECT_EQ(1u, cx->screen->targ->overlapping.size());
  RnmRender(cx, RNM_DOWN, f);
  RnmRender(cx, RNM_RENDER, nullptr);
  EXPECT_EQ(0, RnmErrno());
  expect_approved("widgets_dropdown_open");
  RnmRender(cx, RNM_SUBMIT, f);
  EXPECT_FALSE(drop->is_open());
  EXPECT_TRUE(cx->screen->targ->overlapping.empty());
  EXPECT_EQ("medium", var("size"));
  RnmRender(cx, RNM_RENDER, nullptr);
  expect_approved("widgets_dropdown_chosen");
  EXPECT_EQ(0, RnmErrno());
}

TEST_F(WidgetScreenTest, TextAreaWhileEditing) {
  rnm_cx* cx = open(page(true));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
  RnmRender(cx, RNM_RENDER, nullptr);
  CTextArea* area = find<CTextArea>();
  ASSERT_NE(nullptr, area);
  focus(&area->base->focus_info);
  ASSERT_EQ(0, RnmRenderInputText(cx, "Typed by the editor"));
  expect_approved("widgets_textarea_editing");
  EXPECT_EQ(0, RnmErrno());
}

class WidgetScreenMonoTest : public WidgetScreenTest {
 protected:
  int model() const override { return 5100; }
};

TEST_F(WidgetScreenMonoTest, MonochromeIconsAndDropDownOpen) {
  rnm_cx* cx = open(page(false, true, true));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
  RnmRender(cx, RNM_RENDER, nullptr);
  EXPECT_EQ(0, RnmErrno());
  expect_approved("widgets_mono_initial");
  CDropDown* drop = find<CDropDown>();
  ASSERT_NE(nullptr, drop);
  rnm_focus_element* f = &drop->list_box->focus_info;
  focus(f);
  RnmRender(cx, RNM_ENTER, f);
  RnmRender(cx, RNM_RENDER, nullptr);
  EXPECT_EQ(0, RnmErrno());
  // Room neither below nor above the field: over the window, 4 pixels
  // below its top, cut to whole lines.
  const CList& l = *drop->list_box;
  EXPECT_EQ(4, l.y);
  EXPECT_EQ(0, (l.height - 2 * l.get_max_frame()) % l.line_height());
  expect_approved("widgets_mono_dropdown_open");
}

}  // namespace
