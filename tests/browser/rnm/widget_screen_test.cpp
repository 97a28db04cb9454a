// A screen of every form widget, opened, laid out and drawn through the
// render manager on a started display: approved pictures closed and open,
// focused and not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "browser/http/http_cache.h"
#include "browser/rnm/CCheckRadio.h"
#include "browser/rnm/CDropDown.h"
#include "browser/rnm/CList.h"
#include "browser/rnm/CScreen.h"
#include "browser/rnm/CTextArea.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/services/services.h"
#include "tests/browser/rnm/scr_image_builder.h"
#include "tests/browser/rnm/golden_screen.h"
#include "tests/browser/rnm/widget_fixture.h"

using namespace zuk::rnm;

namespace {

// The fetch hook compares the whole address with this one, fragment included, so a page opened
// under another address is answered with an error instead of the image.
constexpr char kWidgetPage[] = "http://host/widgets.tml#s";

// A test builds its bytes with page() or by hand and gives them to open(), which leaves them in
// `image` for the fetch hook to serve. RnmLoadContent and RnmRender then work on the context as on
// a fetched page. The widgets and focus elements the tests hold belong to that context and must
// not be used after RnmClose.
class WidgetScreenTest : public WidgetTest {
 protected:
  // Static because the hook is a lambda without captures, passed as a plain function pointer: it
  // has no fixture object to read from. Each open() replaces the content.
  static inline std::vector<uint8_t> image;

  // The variables must exist before a page is opened, since the widgets read and write them by
  // name. "agree" and "mode" hold the values of the check box and the first radio button; "note"
  // starts empty, so the text area's own default can be seen arriving in it.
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
                                        // The length reported is the image's own; the extra byte
                                        // allocated above is not counted. The buffer comes from
                                        // malloc and passes to the caller, so the hook keeps no
                                        // pointer to it.
                                        return static_cast<int>(image.size());
                                      }});
  }
  void TearDown() override {
    // Null when the test closed the page itself or never opened one. The page goes first, while
    // the hooks, the scope and the display of the base fixture are still in place.
    if (cx_ != nullptr) RnmClose(cx_);
    http_set_fetch_hooks(previous_);
    WidgetTest::TearDown();
  }

  // Check box, radio buttons, text area, list box and drop-down, each on
  // a line of its own after a caption.
  // With `compact`, only the boxes and the drop-down; `lines_below` lines
  // of text follow it.
  static std::vector<uint8_t> page(bool empty_size = false, bool mono = false, bool compact = false,
                                   int lines_below = 0) {
    ScrImage img(DISPLAY_SCREEN);
    img.screen_props();
    img.section(SCR_HDR_BODY);
    // END offsets count from the section's start, so the run needs its place in the image: with a
    // base of 100, a block closed after 40 bytes gets 140. Nothing else may be written to `img`
    // before the run is copied in, or all these offsets would be wrong.
    WidgetRecords r(img.here());
    // Colours are written into each record as it is built, so they have to be set before the first
    // one.
    if (mono) r.colours(1, 0);
    // This block stays open around all the lines; the last end() closes it, as end() patches the
    // innermost open block.
    r.block();
    r.block().input(INP_CHECKBOX, "agree", "yes").text(" I agree").end();
    r.block().input(INP_RADIO, "mode", "card").text(" Card ").input(INP_RADIO, "mode", "cash").text(" Cash").end();
    if (!compact) {
      r.block().text("Note ").input(INP_TEXTAREA, "note", "Leave the parcel at the door, please.", 2, 14).end();
      r.block().text("Pick").end();
      r.list(3, 1, "pick", "apple;banana;cherry;date");
    }
    // One row without multiple choice makes this list a drop-down, while the three rows above make
    // a list box.
    r.block().text("Size ").list(1, 0, "size", empty_size ? "" : "small;medium;large").end();
    for (int i = 1; i <= lines_below; ++i) r.block().text("Amount " + std::to_string(i) + " EUR").end();
    r.end();
    for (uint8_t b : r.bytes()) img.u8(b);
    return img.done();
  }

  // The bytes must be in `image` before RnmInit, which fetches the page. An earlier context is
  // overwritten, not closed, so a test that opens several pages closes each one first.
  rnm_cx* open(std::vector<uint8_t> bytes) {
    image = std::move(bytes);
    cx_ = RnmInit(kWidgetPage);
    return cx_;
  }

  void expect_approved(const std::string& name) {
    EXPECT_TRUE(zuk_test::matches_approved(zuk_test::display_picture_rgb(screen()), name));
  }

  // The first widget of type T in the screen's tree.
  template <typename T>
  T* find(const CBlock& block) {
    // Depth first in document order: a child that matches is returned before its siblings or its
    // own children are looked at. Only what blocks hold in `items` is searched.
    for (const auto& child : block.items) {
      if (auto* t = dynamic_cast<T*>(child.get())) return t;
      if (auto* inner = dynamic_cast<const CBlock*>(child.get())) {
        if (T* t = find<T>(*inner)) return t;
      }
    }
    return nullptr;
  }
  // Every widget of type T in the tree, in document order.
  template <typename T>
  void collect(const CBlock& block, std::vector<T*>& out) {
    // Unlike find(), a match does not end the descent: a block that is itself a T is listed and
    // then searched.
    for (const auto& child : block.items) {
      if (auto* t = dynamic_cast<T*>(child.get())) out.push_back(t);
      if (auto* inner = dynamic_cast<const CBlock*>(child.get())) collect(*inner, out);
    }
  }
  template <typename T>
  T* find() {
    // Neither the context nor its block is checked here, so call it only after the content has
    // loaded.
    return find<T>(*cx_->screen->block);
  }
  // The page with a text area, loaded and drawn once: its text area, or null.
  CTextArea* drawn_text_area() {
    if (open(page(true)) == nullptr || RnmLoadContent(cx_) != 0) return nullptr;
    RnmRender(cx_, RNM_RENDER, nullptr);
    return find<CTextArea>();
  }
  // Moves the screen's focus to `f`, as a touch would.
  void focus(rnm_focus_element* f) {
    // The element losing the focus gets select() first, then the new one, with the screen's
    // pointer changed in between. Nothing is drawn here; the picture changes with the next
    // rendering. `f` must not be null.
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

// From "apple", the down key goes to "banana" and the number key marks it; the same two keys then
// mark "cherry". Submitting closes the list and stores the marked entries joined by a semicolon.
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
  // The focus belongs to the list box inside the drop-down, so keys are sent with that element and
  // not with one of the drop-down's own.
  rnm_focus_element* f = &drop->list_box->focus_info;
  focus(f);
  RnmRender(cx, RNM_ENTER, f);
  EXPECT_TRUE(drop->is_open());
  // While open, the list is registered with the window as overlapping; closing has to remove it
  // again, as checked after the submit.
  EXPECT_EQ(1u, cx->screen->targ->overlapping.size());
  // One press moves from "small" to "medium". With a single choice no marking key is needed:
  // submitting takes the current entry.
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

TEST_F(WidgetScreenTest, DropDownClosedLeavesTheLinesUnderItAsTheyWere) {
  rnm_cx* cx = open(page(false, false, true, 4));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
  RnmRender(cx, RNM_RENDER, nullptr);
  CDropDown* drop = find<CDropDown>();
  ASSERT_NE(nullptr, drop);
  rnm_focus_element* f = &drop->list_box->focus_info;
  focus(f);
  RnmRender(cx, RNM_RENDER, nullptr);
  // Taken after the focus has moved and been drawn, so that the only thing between the two
  // pictures is the opening and closing of the list.
  const zuk_test::RgbPicture before = zuk_test::display_picture_rgb(screen());
  RnmRender(cx, RNM_ENTER, f);
  ASSERT_TRUE(drop->is_open());
  RnmRender(cx, RNM_RENDER, nullptr);
  EXPECT_EQ(0, RnmErrno());
  expect_approved("widgets_dropdown_over_lines");
  RnmRender(cx, RNM_CANCEL, f);
  EXPECT_FALSE(drop->is_open());
  RnmRender(cx, RNM_RENDER, nullptr);
  EXPECT_EQ(0, RnmErrno());
  EXPECT_TRUE(before.rgb == zuk_test::display_picture_rgb(screen()).rgb);
}

TEST_F(WidgetScreenTest, TextAreaWhileEditing) {
  CTextArea* area = drawn_text_area();
  ASSERT_NE(nullptr, area) << RnmErrno();
  // RnmRenderInputText names no element, so the text area has to hold the focus before the call.
  focus(&area->base->focus_info);
  ASSERT_EQ(0, RnmRenderInputText(cx_, "Typed by the editor"));
  expect_approved("widgets_textarea_editing");
  EXPECT_EQ(0, RnmErrno());
}

// A text area keeps a kept text through every drawing until it is
// released; the text handed over while editing is drawn once.
TEST_F(WidgetScreenTest, TextAreaKeepsAKeptTextUntilReleased) {
  CTextArea* area = drawn_text_area();
  ASSERT_NE(nullptr, area) << RnmErrno();
  rnm_cx* cx = cx_;
  const auto plain = zuk_test::display_picture_rgb(screen()).rgb;

  // The element is passed explicitly and the focus stays where it was, so the picture after the
  // release can equal `plain` again.
  ASSERT_EQ(0, RnmKeepInputText(cx, &area->base->focus_info, "Typed by the editor"));
  RnmRender(cx, RNM_RENDER, nullptr);
  const auto kept = zuk_test::display_picture_rgb(screen()).rgb;
  EXPECT_NE(kept, plain);
  // The second drawing is the point: the kept text must not be used up by the first.
  RnmRender(cx, RNM_RENDER, nullptr);
  EXPECT_EQ(zuk_test::display_picture_rgb(screen()).rgb, kept);

  RnmReleaseInputText(cx, &area->base->focus_info);
  RnmRender(cx, RNM_RENDER, nullptr);
  EXPECT_EQ(zuk_test::display_picture_rgb(screen()).rgb, plain);
  EXPECT_EQ(0, RnmErrno());
}

// The focus the screen holds after `key`, with the window's scroll position.
struct Moved {
  rnm_focus_element* focus;
  // A copy, as the window's own offset changes with later presses.
  coord offset;
};

// The keys that move the focus on: the next key goes straight to the next
// element, the down key as the page scrolls.
constexpr int kForwardKeys[] = {RNM_NEXT, RNM_DOWN};

TEST_F(WidgetScreenTest, ForwardKeysVisitEveryWidgetInTurn) {
  for (const int key : kForwardKeys) {
    SCOPED_TRACE(key);
    rnm_cx* cx = open(page(false, false, true));
    ASSERT_NE(nullptr, cx) << RnmErrno();
    ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
    rnm_focus_element* f = RnmRender(cx, RNM_RENDER, nullptr);
    ASSERT_NE(nullptr, f);
    // Check box, the two radio buttons, then the drop-down.
    std::vector<CCheckRadio*> boxes;
    collect(*cx->screen->block, boxes);
    ASSERT_EQ(3u, boxes.size());
    CDropDown* drop = find<CDropDown>();
    ASSERT_NE(nullptr, drop);
    // The order of the records on the page. The pointers are good for this pass only, since each
    // key opens the page anew.
    const rnm_focus_element* expected[] = {&boxes[0]->base->focus_info, &boxes[1]->base->focus_info,
                                           &boxes[2]->base->focus_info, &drop->list_box->focus_info};
    EXPECT_EQ(expected[0], f);
    for (std::size_t i = 1; i < std::size(expected); ++i) {
      f = RnmRender(cx, key, nullptr);
      EXPECT_EQ(expected[i], f) << "press " << i;
      EXPECT_EQ(1, expected[i]->focused);
      EXPECT_EQ(0, expected[i - 1]->focused);
      EXPECT_EQ(f, cx->screen->focused);
    }
    // The last widget keeps the focus; the previous key walks back.
    EXPECT_EQ(expected[3], RnmRender(cx, key, nullptr));
    const int back = key == RNM_NEXT ? RNM_PREV : RNM_UP;
    EXPECT_EQ(expected[2], RnmRender(cx, back, nullptr));
    EXPECT_EQ(0, RnmErrno());
    // Closed here because the next open() overwrites cx_, and set to null so that TearDown does
    // not close it a second time.
    RnmClose(cx_);
    cx_ = nullptr;
  }
}

TEST_F(WidgetScreenTest, ForwardKeysScrollALongFormToEachField) {
  constexpr int kFields = 24;
  std::vector<std::string> names;
  for (int i = 0; i < kFields; ++i) {
    names.push_back("f" + std::to_string(i));
    declare(names.back().c_str(), "");
  }
  ScrImage img(DISPLAY_SCREEN);
  img.screen_props();
  img.section(SCR_HDR_BODY);
  WidgetRecords r(img.here());
  r.block();
  // Makes 24 field lines and 8 lines of text, as i % 3 == 2 holds for 2, 5, 8 and so on up to 23.
  for (int i = 0; i < kFields; ++i) {
    r.block().text("Field " + std::to_string(i) + " ").input(INP_TEXT, names[i].c_str(), "", 8).end();
    // Text between the fields, so some presses only scroll.
    if (i % 3 == 2) r.block().text("A line of text between fields").end();
  }
  r.end();
  for (uint8_t b : r.bytes()) img.u8(b);
  const std::vector<uint8_t> long_page = img.done();

  for (const int key : kForwardKeys) {
    SCOPED_TRACE(key);
    rnm_cx* cx = open(long_page);
    ASSERT_NE(nullptr, cx) << RnmErrno();
    ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
    ASSERT_EQ(static_cast<std::size_t>(kFields), rnm_glob->inputs.size());
    CScreen& screen = *cx->screen;
    const CDrawWin& win = *screen.targ;
    rnm_focus_element* f = RnmRender(cx, RNM_RENDER, nullptr);
    ASSERT_EQ(&rnm_glob->inputs[0]->focus_info, f);
    // Without this the keys would never have to scroll and the checks on the offset would prove
    // nothing.
    ASSERT_GT(screen.block->height, win.height) << "the form must not fit";

    std::vector<Moved> moves;
    // The limit ends the loop if the focus never reaches the last field; the count of visited
    // fields then fails below.
    for (int press = 0; press < 200 && f != &rnm_glob->inputs[kFields - 1]->focus_info; ++press) {
      f = RnmRender(cx, key, nullptr);
      ASSERT_EQ(0, RnmErrno());
      moves.push_back({f, win.par_y_offset});
      // The focused field is whole in the window after every press.
      ASSERT_NE(nullptr, f) << "press " << press;
      const auto& field = *static_cast<const CDrawable*>(f->ptr);
      // Global positions count from the top of the page, so the visible range starts at the scroll
      // offset. With an offset of 40 and a window at 0, 200 high, a field must lie between 40 and
      // 240; one at 225 that is 20 high would end at 245 and fail.
      EXPECT_LE(win.par_y_offset + win.y, field.y_glob) << "press " << press;
      EXPECT_LE(field.y_glob + field.height, win.par_y_offset + win.y + win.height) << "press " << press;
    }
    // Each field in turn, none skipped, and the page scrolled down.
    std::vector<const rnm_focus_element*> visited{&rnm_glob->inputs[0]->focus_info};
    // Presses that only scroll repeat the same focus and are folded: 0, 1, 1, 2 becomes 0, 1, 2. A
    // step back would be added again and spoil the count.
    for (const Moved& m : moves) {
      if (m.focus != visited.back()) visited.push_back(m.focus);
    }
    ASSERT_EQ(static_cast<std::size_t>(kFields), visited.size());
    for (int i = 0; i < kFields; ++i) EXPECT_EQ(&rnm_glob->inputs[i]->focus_info, visited[i]) << i;
    EXPECT_GT(win.par_y_offset, 0);
    for (std::size_t i = 1; i < moves.size(); ++i) EXPECT_LE(moves[i - 1].offset, moves[i].offset);
    // The next key needs exactly one press a field.
    if (key == RNM_NEXT) {
      // The first rendering already focuses field 0, so 24 fields take 23 presses.
      EXPECT_EQ(static_cast<std::size_t>(kFields - 1), moves.size());
    }
    RnmClose(cx_);
    cx_ = nullptr;
  }
}

class WidgetScreenMonoTest : public WidgetScreenTest {
 protected:
  // Pages for this display are built with `mono`, which writes ink 1 on paper 0.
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
  // What remains without the frame at top and bottom must be whole lines: with a frame of 2 and
  // lines of 14, a height of 46 leaves 42, three lines.
  EXPECT_EQ(0, (l.height - 2 * l.get_max_frame()) % l.line_height());
  expect_approved("widgets_mono_dropdown_open");
}

}  // namespace
