// The keyboard's generated bitmaps: sizes and depths from the configuration
// table, key faces exactly at its rectangles, symbols only on the control
// keys without text, and edit areas that fit above the keys.
#include <gtest/gtest.h>

#include <string_view>

#include "tools/vkbrdgen/vkbrd_bitmaps.h"

namespace {

namespace gen = zuk::vkbrdgen;

// The palette index at (x, y) of an image file.
int bitmap_pixel(const std::vector<uint8_t>& file, int x, int y) {
  const int w = zuk::le::read16(file, 1);
  const int depth = file[5];
  const std::size_t row = gen::image_row_bytes(w, depth);
  const std::size_t at = gen::kImageHeaderSize + row * static_cast<std::size_t>(y);
  if (depth == 1) return (file[at + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
  return file[at + static_cast<std::size_t>(x)];
}

TEST(VkbrdBitmaps, KeysBitmapsHoldFacesAtTheTableRectangles) {
  for (const vkbrd_skin& skin : vkbrd_skins) {
    SCOPED_TRACE(skin.name);
    const auto file = gen::skin_file(skin);
    ASSERT_EQ(file.size(), gen::kImageHeaderSize + gen::image_row_bytes(skin.width, skin.depth) * static_cast<std::size_t>(skin.height));
    EXPECT_EQ(zuk::le::read16(file, 1), skin.width);
    EXPECT_EQ(zuk::le::read16(file, 3), skin.height);
    EXPECT_EQ(file[5], skin.depth);
    const gen::SkinLook look = gen::skin_look(skin);
    EXPECT_NE(look.face, look.background);
    for (int i = 0; i < vkbrd_max; ++i) {
      SCOPED_TRACE(i);
      const rect& k = (*skin.keys)[static_cast<std::size_t>(i)];
      // Labels are written into 1-bit key canvases only right when their
      // rows are whole bytes.
      if (skin.depth == 1) {
        EXPECT_EQ(k.w % 8, 0);
      }
      // Corners and the one-pixel gap are background; the edges are the face's.
      EXPECT_EQ(bitmap_pixel(file, k.x, k.y), look.background);
      EXPECT_EQ(bitmap_pixel(file, k.x + 1, k.y + 1), look.background);
      EXPECT_EQ(bitmap_pixel(file, k.x + k.w - 1, k.y + k.h / 2), look.background);
      EXPECT_EQ(bitmap_pixel(file, k.x + 2, k.y + 1), look.edge);
      EXPECT_EQ(bitmap_pixel(file, k.x + 2, k.y + 2), look.face);
      // A symbol in the control labels' colour only on the four keys
      // without text, whose selection recolours it.
      int symbol = 0;
      int other = 0;
      for (int y = 2; y < k.h - 2; ++y)
        for (int x = 2; x < k.w - 2; ++x) {
          const int v = bitmap_pixel(file, k.x + x, k.y + y);
          symbol += v == skin.config->ctrl_label_color && v != look.face;
          other += v != skin.config->ctrl_label_color && v != look.face;
        }
      EXPECT_EQ(other, 0);
      if (i >= vkbrd_prev && i <= vkbrd_enter) {
        EXPECT_GT(symbol, 4);
      } else {
        EXPECT_EQ(symbol, 0);
      }
    }
  }
}

TEST(VkbrdBitmaps, EditAreasFrameTheFieldAboveTheKeys) {
  for (const vkbrd_edit_area& area : vkbrd_edit_areas) {
    SCOPED_TRACE(area.name);
    const auto file = gen::edit_area_file(area);
    EXPECT_EQ(zuk::le::read16(file, 1), area.width);
    EXPECT_EQ(zuk::le::read16(file, 3), area.fpm_config->kbrd.y);
    const gen::EditLook look = gen::edit_look(area);
    const auto& e = area.fpm_config->edit;
    EXPECT_EQ(bitmap_pixel(file, e.x, e.y), look.field);
    EXPECT_EQ(bitmap_pixel(file, e.x + e.w - 1, e.y + e.h - 1), look.field);
    EXPECT_EQ(bitmap_pixel(file, e.x - 1, e.y - 1), look.frame);
    EXPECT_EQ(bitmap_pixel(file, e.x + e.w, e.y + e.h), look.frame);
    EXPECT_EQ(bitmap_pixel(file, 0, 0), look.background);
  }
}

TEST(VkbrdBitmaps, EveryModelsKeysAndEditAreaFitItsScreen) {
  struct Case {
    const char* model;
    int w, h;
  };
  const Case cases[] = {{"6550", 240, 160}, {"8550", 240, 240}, {"IWL280", 240, 240}, {"6770", 320, 234},
                        {"6780", 320, 234}, {"6580", 320, 220}, {"ISC350", 640, 480}, {"IWL350", 320, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const vkbrd_descr* d = vkbrd_config_of(c.model);
    ASSERT_NE(d, nullptr);
    const vkbrd_skin* skin = nullptr;
    for (const vkbrd_skin& s : vkbrd_skins)
      if (std::string_view(s.name) == d->config->kbrd_skin_path) skin = &s;
    const vkbrd_edit_area* area = nullptr;
    for (const vkbrd_edit_area& a : vkbrd_edit_areas)
      if (std::string_view(a.name) == d->fpm_config->edit_area_path) area = &a;
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(skin->config, d->config);
    EXPECT_EQ(area->fpm_config, d->fpm_config);
    EXPECT_LE(d->fpm_config->kbrd.x + skin->width, c.w);
    EXPECT_LE(d->fpm_config->kbrd.y + skin->height, c.h);
    EXPECT_EQ(area->width, c.w);
    EXPECT_EQ(area->depth, skin->depth);
  }
}

}  // namespace
