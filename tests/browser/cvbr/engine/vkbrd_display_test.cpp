// The on-screen keyboard on the simulated display of touch models: opened
// over the generated bitmaps and fonts, compared with approved pictures, and
// run by simulated touches and keypad keys.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "browser/cvbr/engine/kbrd_widget.h"
#include "browser/cvbr/engine/vkbrd.h"
#include "browser/cvbr/engine/vkbrd_errors.h"
#include "peripherals/peripheral/peripheral.h"
#include "platforms/simulator/simulation/terminal_models.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "tests/browser/rnm/golden_screen.h"
#include "tests/browser/rnm/screen_png.h"
#include "tests/platforms/terminal/hmi_fixture.h"
#include "utils/common/var_text_reader.h"

namespace {

namespace fs = std::filesystem;

std::string& languages_value() {
  static std::string v;
  return v;
}

bool read_languages(var_scope_ref where, const char* name, std::span<char> out) {
  if (where != var_scope_ref::system || std::strcmp(name, "cvbr.languages") != 0 || out.empty()) return false;
  const std::size_t n = std::min(out.size() - 1, languages_value().size());
  std::memcpy(out.data(), languages_value().data(), n);
  out[n] = '\0';
  return true;
}

struct Touch {
  int key;  // touched at its rectangle's centre; -1: at `x`, `y` on the screen
  int x = 0, y = 0;
};
struct Press {
  int raw;  // a keypad key of the kmap15 map
};
using Event = std::variant<Touch, Press>;

class VkbrdDisplayTest : public HmiWrapperTest {
 protected:
  void SetUp() override {
    HmiWrapperTest::SetUp();
    install_fonts();
    fs::create_directories(root_ / "images");
    for (const auto& entry : fs::directory_iterator(ZUK_IMAGE_DIR))
      fs::copy_file(entry.path(), root_ / "images" / entry.path().filename(), fs::copy_options::overwrite_existing);
    languages_value() = "english;french";
    (void)common_set_var_text_reader(read_languages);
  }

  // A touch model's display and channels as the browser's power-on opens
  // them.
  void open_terminal(int model) {
    start(model, true);
    const std::string number = std::to_string(model);
    std::memset(terminal_info.model_number, 0, sizeof terminal_info.model_number);
    std::memcpy(terminal_info.model_number, number.data(),
                std::min(number.size(), sizeof terminal_info.model_number - 1));
    terminal_info.capabilities = HW_TOUCHSCREEN;
    terminal_info.keymap = kmap15;
    ASSERT_EQ(peripheral_init(1), 0);
  }

  int open_keyboard(const char* title = "Customer name", const char* text = "Jane Q. Public") {
    std::string t(title);
    std::string x(text);
    return vkbrd_init(t.data(), x.data());
  }

  const vkbrd_descr& descr() { return *vkbrd_get_config(); }

  // The centre of `key` on the screen.
  std::pair<int, int> key_centre(int key) {
    const rect& r = (*descr().config->keys)[static_cast<std::size_t>(key)];
    return {descr().fpm_config->kbrd.x + r.x + r.w / 2, descr().fpm_config->kbrd.y + r.y + r.h / 2};
  }

  // Feeds `events`, one a blocking wait, and runs the keyboard until it
  // gives something other than a timer's tick.
  int run(std::deque<Event> events) {
    script_ = std::move(events);
    pump.during_wait = [this](int) {
      if (script_.empty()) return;
      const Event e = script_.front();
      script_.pop_front();
      if (const Touch* t = std::get_if<Touch>(&e)) {
        const auto [x, y] = t->key < 0 ? std::pair{t->x, t->y} : key_centre(t->key);
        sim_touch_scr_event(0, static_cast<int16_t>(x), static_cast<int16_t>(y), 1);
      } else {
        sim_key_pressed(0, std::get<Press>(e).raw);
      }
    };
    for (int i = 0; i < 100; ++i) {
      const int r = vkbrd_run();
      if (r != VKBRD_RES_TIMEOUT) {
        EXPECT_TRUE(script_.empty()) << "events left over";
        return r;
      }
    }
    ADD_FAILURE() << "no result";
    return 0;
  }

  // Pixels of palette index `colour` inside `key`'s rectangle on the screen.
  int pixels_in_key(int key, int colour) {
    const rect& r = (*descr().config->keys)[static_cast<std::size_t>(key)];
    int n = 0;
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x)
        n += screen_pixel(descr().fpm_config->kbrd.x + r.x + x, descr().fpm_config->kbrd.y + r.y + y) == colour;
    return n;
  }

  // The display in the colours the simulator shows.
  zuk_test::RgbPicture picture() {
    Canvas& c = screen();
    zuk_test::RgbPicture p{static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h), {}};
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        int r = 0, g = 0, b = 0;
        (void)hmi2qt_getRGB(screen_pixel(x, y), etl.pmode_cur[0]->plut, &r, &g, &b);
        p.rgb.insert(p.rgb.end(), {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
      }
    return p;
  }

  // Compares the display with the approved picture `name`; a difference
  // leaves the actual picture beside it (".actual.png") to look at.
  void expect_approved(const std::string& name) {
    EXPECT_TRUE(zuk_test::matches_approved_in(ZUK_VKBRD_GOLDEN_DIR, picture(), name));
  }

  std::deque<Event> script_;
};

TEST_F(VkbrdDisplayTest, GeneratedBitmapsAreInTheImageStorage) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(root_ / "images")) names.insert(entry.path().filename().string());
  for (const vkbrd_skin& s : vkbrd_skins) EXPECT_TRUE(names.count(s.name)) << s.name;
  for (const vkbrd_edit_area& a : vkbrd_edit_areas) EXPECT_TRUE(names.count(a.name)) << a.name;
}

class VkbrdModelTest : public VkbrdDisplayTest, public ::testing::WithParamInterface<int> {};

TEST_P(VkbrdModelTest, OpensOnTheTouchModel) {
  open_terminal(GetParam());
  ASSERT_EQ(open_keyboard(), 0);
  EXPECT_EQ(vkbrd_is_active(), 1);
  // Reopening replaces the keyboard.
  ASSERT_EQ(open_keyboard("Again", ""), 0);
  EXPECT_EQ(vkbrd_is_active(), 1);
  // The field is cleared to white, and under the labels are the skin's faces.
  const auto& e = descr().fpm_config->edit;
  EXPECT_EQ(screen_pixel(e.x + e.w - 1, e.y + e.h - 1), COLOR_WHITE);
  const auto [cx, cy] = key_centre(vkbrd_space);
  EXPECT_NE(screen_pixel(cx, cy - (*descr().config->keys)[vkbrd_space].h / 2 + 3), COLOR_WHITE);
  vkbrd_close();
  EXPECT_EQ(vkbrd_is_active(), 0);
}

INSTANTIATE_TEST_SUITE_P(SimulatedTouchModels, VkbrdModelTest, ::testing::Values(6550, 8550, 6780, 6580));

TEST_F(VkbrdDisplayTest, ColourKeyboardAsApproved) {
  open_terminal(8550);
  ASSERT_EQ(open_keyboard(), 0);
  expect_approved("vkbrd_8550");
}

TEST_F(VkbrdDisplayTest, MonochromeKeyboardAsApproved) {
  open_terminal(6550);
  ASSERT_EQ(open_keyboard(), 0);
  expect_approved("vkbrd_6550");
}

TEST_F(VkbrdDisplayTest, MissingOrForeignBitmapFailsTheOpening) {
  open_terminal(8550);
  struct Case {
    const char* name;
    const char* replacement;  // null: missing
  };
  // The monochrome keyboard's bitmaps are of another depth than the display.
  const Case cases[] = {{"c240e240.bmp", nullptr}, {"c240k240.bmp", nullptr}, {"c240e240.bmp", "m240e160.bmp"},
                        {"c240k240.bmp", "m240k160.bmp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + (c.replacement ? c.replacement : "missing"));
    const fs::path path = root_ / "images" / c.name;
    const fs::path aside = root_ / "aside.bmp";
    fs::rename(path, aside);
    if (c.replacement != nullptr) fs::copy_file(root_ / "images" / c.replacement, path);
    EXPECT_EQ(open_keyboard(), -33810);
    EXPECT_EQ(vkbrd_is_active(), 0);
    fs::remove(path);
    fs::rename(aside, path);
  }
  EXPECT_EQ(open_keyboard(), 0);
  EXPECT_EQ(vkbrd_is_active(), 1);
}

TEST_F(VkbrdDisplayTest, LongTextStopsAtTheFieldsBottom) {
  open_terminal(8550);
  ASSERT_EQ(open_keyboard("Note", ""), 0);
  const auto& e = descr().fpm_config->edit;
  const auto ink_rows = [&](int from, int to) {
    int n = 0;
    for (int y = from; y < to; ++y)
      for (int x = e.x; x < e.x + e.w; ++x) n += screen_pixel(x, y) == COLOR_BLACK;
    return n;
  };
  EXPECT_EQ(ink_rows(e.y, e.y + e.h), 0);
  std::string text(400, 'W');
  ASSERT_EQ(vkbrd_display_text(text.data()), 0);
  // Whole lines fill the field: its last quarter holds ink too, and nothing
  // is drawn between its frame and the keys.
  EXPECT_GT(ink_rows(e.y, e.y + e.h / 4), 0);
  EXPECT_GT(ink_rows(e.y + e.h * 3 / 4, e.y + e.h), 0);
  EXPECT_EQ(ink_rows(e.y + e.h + 1, descr().fpm_config->kbrd.y), 0);
}

TEST_F(VkbrdDisplayTest, UnreadableLanguagesFailTheWidget) {
  open_terminal(8550);
  (void)common_set_var_text_reader(nullptr);
  EXPECT_EQ(open_keyboard(), -33810);
  EXPECT_EQ(vkbrd_err().code, -33808);
  // The record names the widget's file, where the language was read.
  ASSERT_NE(vkbrd_err().file, nullptr);
  EXPECT_TRUE(std::string_view(vkbrd_err().file).ends_with("kbrd_widget.cpp")) << vkbrd_err().file;
  EXPECT_EQ(vkbrd_is_active(), 0);
}

TEST_F(VkbrdDisplayTest, TouchesAndKeysGiveTheirResults) {
  open_terminal(8550);
  ASSERT_EQ(open_keyboard(), 0);
  const Color selected = descr().config->sel_label_color;
  EXPECT_EQ(pixels_in_key(vkbrd_q, selected), 0);

  EXPECT_EQ(run({Touch{vkbrd_q}}), 0x1000 | 'q');
  EXPECT_GT(pixels_in_key(vkbrd_q, selected), 0);  // the touched key is shown selected

  // Shift gives one capital, then lower case again.
  EXPECT_EQ(run({Touch{vkbrd_shift}, Touch{vkbrd_a}}), 0x1000 | 'A');
  EXPECT_EQ(pixels_in_key(vkbrd_q, selected), 0);
  EXPECT_EQ(run({Touch{vkbrd_a}}), 0x1000 | 'a');

  // Outside every key nothing happens and the wait goes on.
  EXPECT_EQ(run({Touch{-1, 2, 2}, Touch{vkbrd_space}}), 0x1000 | ' ');

  EXPECT_EQ(run({Touch{vkbrd_enter}}), 0x2000 | 138);
  EXPECT_EQ(run({Touch{vkbrd_prev}}), 0x2000 | 130);
  EXPECT_EQ(run({Press{58}}), 0x2000 | 138);  // the keypad's ENTER

  // STOP twice in a row is the double STOP.
  EXPECT_EQ(run({Touch{vkbrd_bs}}), 0x2000 | 137);
  EXPECT_EQ(run({Touch{vkbrd_bs}}), 0x2000 | 254);
  EXPECT_EQ(run({Press{61}}), 0x2000 | 137);
  EXPECT_EQ(run({Press{61}}), 0x2000 | 254);
}

TEST_F(VkbrdDisplayTest, LanguageKeySwitchesTheTable) {
  open_terminal(8550);
  ASSERT_EQ(open_keyboard(), 0);
  // French puts 'a' where English has 'q'.
  EXPECT_EQ(run({Touch{vkbrd_lng}, Touch{vkbrd_q}}), 0x1000 | 'a');
  EXPECT_EQ(run({Touch{vkbrd_lng}, Touch{vkbrd_q}}), 0x1000 | 'q');
}

}  // namespace
