/*
 * Lays out the keyboard's key rectangles at compile time and ties each terminal model to its look.
 * A layout goes into a keys configuration, a descriptor pairs that with a screen configuration,
 * and the model table points at the descriptors. The two exported arrays are built from the same
 * configurations, so names and key positions have a single source. Parts refer to each other by
 * address, which holds because they are constants that live as long as the program.
 */
#include "browser/cvbr/engine/vkbrd_config.h"

#include <cstring>
#include <string_view>

namespace {

// Five rows: ten keys each for the digits and the three letter rows, then
// the control row (prev ... lng) cut into columns, so that the keys with
// words ("Cancel", "Shift", "Space") get the room their labels need.
using control_columns = std::array<int, vkbrd_max - vkbrd_prev>;
constexpr control_columns kControls24 = {2, 2, 2, 2, 4, 3, 2, 5, 2};
// On the 240-pixel 1-bit display every key is a whole number of bytes wide
// (30 columns of 8 pixels), so a key's saved pixels are whole bytes of the
// display's rows.
constexpr control_columns kControls30 = {2, 2, 2, 2, 5, 4, 3, 6, 4};

// Keys are stored in the order of vkbrd_key_indx, so the index alone gives the row (i / 10) and
// the column (i % 10) of the first 40. Their size is rounded down; the sizes used here divide
// evenly, as 320 by 110 gives keys of 32 by 22.
constexpr vkbrd_key_rects grid(int w, int h, const control_columns& columns) {
  vkbrd_key_rects keys{};
  const int kw = w / 10;
  const int kh = h / 5;
  for (int i = 0; i < 40; ++i)
    keys[static_cast<std::size_t>(i)] = {static_cast<int16_t>((i % 10) * kw), static_cast<int16_t>((i / 10) * kh),
                                         static_cast<int16_t>(kw), static_cast<int16_t>(kh)};
  int total = 0;
  for (int c : columns) total += c;
  int used = 0;
  for (int i = vkbrd_prev; i < vkbrd_max; ++i) {
    // Both edges come from the running column total, so neighbours meet without a gap and the last
    // key ends exactly at w. With w 320 and 24 columns the first key spans 0 to 26 and the second
    // 26 to 53: rounding makes them 26 and 27 wide but does not add up along the row.
    const int left = used * w / total;
    used += columns[static_cast<std::size_t>(i - vkbrd_prev)];
    const int right = used * w / total;
    keys[static_cast<std::size_t>(i)] = {static_cast<int16_t>(left), static_cast<int16_t>(4 * kh),
                                         static_cast<int16_t>(right - left), static_cast<int16_t>(kh)};
  }
  return keys;
}

constexpr vkbrd_key_rects kKeys240x80 = grid(240, 80, kControls30);
constexpr vkbrd_key_rects kKeys240x150 = grid(240, 150, kControls24);
constexpr vkbrd_key_rects kKeys320x110 = grid(320, 110, kControls24);
constexpr vkbrd_key_rects kKeys640x370 = grid(640, 370, kControls24);
constexpr vkbrd_key_rects kKeys320x425 = grid(320, 425, kControls24);

constexpr cvfont_attr f(int family, int size, int style) { return {family, size, style}; }

// The values follow the field order of vkbrd_config: label, alt, control and selected colours,
// then label, comb, alt and control fonts. Two swapped values of one type would still compile.
constexpr vkbrd_config kMono240 = {"m240k160.bmp", 0, 0, 0, 0, f(0, 1, 1), f(0, 1, 0), f(0, 0, 0), f(0, 1, 0),
                                   &kKeys240x80};
constexpr vkbrd_config kColour240 = {"c240k240.bmp", 255, 69, 73, 14, f(0, 2, 1), f(0, 1, 1), f(0, 0, 0),
                                     f(0, 1, 0), &kKeys240x150};
constexpr vkbrd_config kColour320 = {"c320k2XX.bmp", 255, 69, 73, 14, f(0, 2, 1), f(0, 1, 1), f(0, 0, 0),
                                     f(0, 1, 0), &kKeys320x110};
constexpr vkbrd_config kColour640Tall = {"c640k4XX.bmp", 0, 85, 204, 204, f(0, 3, 1), f(0, 2, 1), f(0, 1, 0),
                                         f(0, 2, 0), &kKeys640x370};
constexpr vkbrd_config kColour320Tall = {"c320k4XX.bmp", 0, 85, 204, 204, f(0, 3, 1), f(0, 2, 1), f(0, 1, 0),
                                         f(0, 2, 0), &kKeys320x425};

// The second group is the keyboard's origin, and its y is also the height of the edit area. The
// edit box must end above it: here 19 + 57 = 76, under 80.
constexpr vkbrd_fpm_config kFpm6550 = {"m240e160.bmp", {0, 80}, {5, 0, 228, 80, f(0, 2, 1)},
                                       {5, 19, 230, 57, f(0, 2, 0)}};
constexpr vkbrd_fpm_config kFpm8550 = {"c240e240.bmp", {0, 88}, {5, 0, 228, 80, f(0, 2, 1)},
                                       {5, 19, 230, 65, f(0, 2, 0)}};
constexpr vkbrd_fpm_config kFpm6770 = {"c320e234.bmp", {0, 120}, {5, 0, 228, 80, f(0, 2, 1)},
                                       {5, 19, 310, 97, f(0, 2, 0)}};
constexpr vkbrd_fpm_config kFpm6580 = {"c320e220.bmp", {0, 106}, {5, 0, 228, 80, f(0, 2, 1)},
                                       {5, 19, 310, 83, f(0, 2, 0)}};
constexpr vkbrd_fpm_config kFpmIsc350 = {"c640e4XX.bmp", {0, 105}, {5, 0, 228, 80, f(0, 2, 1)},
                                         {5, 19, 310, 83, f(0, 2, 0)}};
constexpr vkbrd_fpm_config kFpmIwl350 = {"c320e4XX.bmp", {0, 52}, {5, 0, 228, 80, f(0, 1, 1)},
                                         {5, 19, 310, 30, f(0, 2, 0)}};

constexpr vkbrd_descr kDescr6550 = {&kMono240, &kFpm6550};
constexpr vkbrd_descr kDescr8550 = {&kColour240, &kFpm8550};
// Shares its keys with the next descriptor; only the screen above them differs, with the keyboard
// starting at 120 here and at 106 there.
constexpr vkbrd_descr kDescr6770 = {&kColour320, &kFpm6770};
constexpr vkbrd_descr kDescr6580 = {&kColour320, &kFpm6580};
constexpr vkbrd_descr kDescrIsc350 = {&kColour640Tall, &kFpmIsc350};
constexpr vkbrd_descr kDescrIwl350 = {&kColour320Tall, &kFpmIwl350};

struct model_row {
  std::string_view model;
  const vkbrd_descr* descr;
};

// Models with the same screen layout share a descriptor, so a change for 8550 also reaches IWL280.
constexpr model_row kModels[] = {
    {"6550", &kDescr6550},     {"8550", &kDescr8550},     {"IWL280", &kDescr8550}, {"6770", &kDescr6770},
    {"6780", &kDescr6770},     {"6580", &kDescr6580},     {"ISC350", &kDescrIsc350}, {"IWL350", &kDescrIwl350},
};

// A bitmap's name, keys and layout come from its configuration, so that the
// generator draws exactly what the widget reads.
constexpr vkbrd_skin skin_of(const vkbrd_config& c, int16_t w, int16_t h, int16_t depth) {
  // Keeps the address of c, so c must have static storage.
  return {c.kbrd_skin_path, w, h, depth, c.keys, &c};
}

// Each edit area spans the screen's width down to the keyboard's origin.
constexpr vkbrd_edit_area edit_area_of(const vkbrd_fpm_config& c, int16_t w, int16_t depth) {
  return {c.edit_area_path, w, c.kbrd.y, depth, &c};
}

}  // namespace

// The sizes repeat those given to grid() for the same configuration and must change together with
// them, as nothing compares the two.
const std::array<vkbrd_skin, VKBRD_SKIN_COUNT> vkbrd_skins = {{
    skin_of(kMono240, 240, 80, 1),
    skin_of(kColour240, 240, 150, 8),
    skin_of(kColour320, 320, 110, 8),
    skin_of(kColour640Tall, 640, 370, 8),
    skin_of(kColour320Tall, 320, 425, 8),
}};

const std::array<vkbrd_edit_area, VKBRD_EDIT_AREA_COUNT> vkbrd_edit_areas = {{
    edit_area_of(kFpm6550, 240, 1),
    edit_area_of(kFpm8550, 240, 8),
    edit_area_of(kFpm6770, 320, 8),
    edit_area_of(kFpm6580, 320, 8),
    edit_area_of(kFpmIsc350, 640, 8),
    edit_area_of(kFpmIwl350, 320, 8),
}};

const vkbrd_descr* vkbrd_config_of(const char* model) {
  if (model == nullptr) return nullptr;
  // The null test has to come first, because a string_view cannot be built from a null pointer.
  // The comparison takes the whole name and its case into account.
  const std::string_view m(model);
  for (const model_row& row : kModels)
    if (row.model == m) return row.descr;
  return nullptr;
}
