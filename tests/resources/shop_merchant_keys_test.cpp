// The keys as a merchant presses them: STOP and MENU where a screen has no
// link for them, OK and the keypad after the on-screen keyboard.
#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_focus.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/vkbrd.h"
#include "browser/cvbr/engine/vkbrd_config.h"
#include "browser/rnm/CDrawable.h"
#include "browser/rnm/rnm_focus.h"
#include "platforms/simulator/gui/imager_config.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/imager.h"
#include "platforms/terminal/async/model_keypad.h"
#include "tests/resources/shop_fixture.h"

namespace {

using shop::ShopTest;

// The raw code a model's keypad sends for a browser key.
int merchant_raw_key(int model, int browser_key) {
  const KeyMappingMode mode = model_keymap(std::to_string(model));
  for (int raw = 1; raw < 256; ++raw)
    if (keymap_key(mode, raw) == browser_key) return raw;
  ADD_FAILURE() << "no key " << browser_key << " on " << model;
  return 0;
}

struct TouchPoint {
  int x;
  int y;
};

void merchant_touch(TouchPoint p) {
  sim_touch_scr_event(0, static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), 1);
}

// The middle of the focused element, on a screen that is not scrolled.
TouchPoint focused_middle() {
  const rnm_focus_element* f = cvbr_focus_get_rnm_focus(cvbr_context.focus);
  if (f == nullptr) {
    ADD_FAILURE() << "nothing focused";
    return {0, 0};
  }
  const auto& d = *static_cast<const zuk::rnm::CDrawable*>(f->ptr);
  return {d.x_glob + d.width / 2, d.y_glob + d.height / 2};
}

// The middle of a key of this model's on-screen keyboard.
TouchPoint on_screen_key(int key) {
  const vkbrd_descr& d = *vkbrd_get_config();
  const rect& r = (*d.config->keys)[static_cast<std::size_t>(key)];
  return {d.fpm_config->kbrd.x + r.x + r.w / 2, d.fpm_config->kbrd.y + r.y + r.h / 2};
}

// STOP and MENU on a screen without a cancel or menu link are unused keys:
// the screen stays as it was drawn, on a plain screen, a form and a card
// screen alike, and the next key goes on as usual.
TEST_F(ShopTest, StopAndMenuWithoutLinksLeaveEachScreenAsItIs) {
  initialise_blank_terminal();
  const int stop = merchant_raw_key(8550, CVBR_KEY_STOP);
  const int menu = merchant_raw_key(8550, CVBR_KEY_MENU);
  const std::string page = "emb://keys.tml";
  std::vector<std::string> errors;
  const auto no_error = [&] { errors.push_back(text("err.code.low")); };
  run(page.c_str(), {{page, no_error, stop},
                     {page, no_error, menu},
                     {page, no_error, e2e::key('1')},
                     {page + "#form", no_error, stop},
                     {page + "#form", no_error, menu},
                     {page + "#form", no_error, e2e::key('7')},
                     {page + "#form", no_error, e2e::kRawEnter},
                     {page + "#card", no_error, stop},
                     {page + "#card", no_error, menu},
                     {page + "#card", no_error, 0}});
  ASSERT_EQ(shown.size(), 10u);
  // Each screen as it was before STOP and MENU.
  for (const std::size_t first : {0u, 3u, 7u}) {
    EXPECT_EQ(shown[first + 1], shown[first]) << "STOP on step " << first;
    EXPECT_EQ(shown[first + 2], shown[first]) << "MENU on step " << first;
  }
  for (const std::string& e : errors) EXPECT_TRUE(e.empty() || e == "0") << e;
  EXPECT_EQ(text("keys.amount"), "7");
}

class ShopOnScreenKeyboard : public ShopTest, public ::testing::WithParamInterface<int> {};

// On a touch model the amount is typed on the on-screen keyboard: touched,
// 5, the keyboard's enter; the keyboard closes and the form shows the 5.
// Then the field is the keypad's again: a digit and C edit it, and OK goes on
// to the card screen as it does without the keyboard.
TEST_P(ShopOnScreenKeyboard, OkAfterTheKeyboardGoesOnToTheCard) {
  const int model = GetParam();
  restart_as(model);
  ASSERT_EQ(init_mag_reader(), 0);
  initialise_blank_terminal();
  const int ok = merchant_raw_key(model, CVBR_KEY_ENTER);
  const int clear = merchant_raw_key(model, CVBR_KEY_CLEAR);
  const auto press = [](int key) { return [key] { merchant_touch(on_screen_key(key)); }; };
  std::string after_keyboard;
  run(shop::kSaleUri,
      {{shop::kSaleUri, nullptr, 0, [] { merchant_touch(focused_middle()); }},
       {shop::kSaleUri, [] { EXPECT_EQ(vkbrd_is_active(), 1); }, 0, press(vkbrd_5)},
       {shop::kSaleUri, nullptr, 0, press(vkbrd_enter)},
       {shop::kSaleUri,
        [&] {
          EXPECT_EQ(vkbrd_is_active(), 0);
          after_keyboard = shop_text("shop.amount");
        },
        e2e::key('3')},
       {shop::kSaleUri, nullptr, clear},
       {shop::kSaleUri, nullptr, e2e::key('8')},
       {shop::kSaleUri, nullptr, ok},
       {sale_at("card"), nullptr, 0}});
  EXPECT_EQ(after_keyboard, "5");
  EXPECT_EQ(shop_text("shop.amount"), "58");
}

INSTANTIATE_TEST_SUITE_P(TouchModels, ShopOnScreenKeyboard, ::testing::Values(6780, 8550));

// On 8550 the scanned order is looked at on the on-screen keyboard and
// kept with its enter: OK then sends the form on at once, no DOWN needed.
TEST_F(ShopTest, OkSendsTheScanFormOnAfterTheKeyboard) {
  initialise_blank_terminal();
  BarcodeList barcodes;
  ASSERT_TRUE(load_imager_config(QString::fromStdString((root_ / "common" / "imager.xml").string()), barcodes));
  const Barcode* order = barcodes.find(QStringLiteral("Order ORDER-2026-0042"));
  ASSERT_NE(order, nullptr);
  const auto scan = [order] {
    ASSERT_TRUE(zuk::sim::imager_state().trigger_on) << "the imager is not reading";
    imager_scan(order->hhp_id.toLatin1().constData(), order->aim_id.toLatin1().constData(),
                order->value.toLatin1().constData());
  };
  const std::string page = "Shop:///vas/shop/scan.tml";
  run(page.c_str(), {{page + "#read", nullptr, 0, scan},
                     {page + "#form", nullptr, 0, [] { merchant_touch(focused_middle()); }},
                     {page + "#form", [] { EXPECT_EQ(vkbrd_is_active(), 1); }, 0,
                      [] { merchant_touch(on_screen_key(vkbrd_enter)); }},
                     {page + "#form", [] { EXPECT_EQ(vkbrd_is_active(), 0); }, e2e::kRawEnter},
                     {page + "#done", nullptr, 0}});
  EXPECT_EQ(shop_text("scan.order"), "ORDER-2026-0042");
}

}  // namespace
