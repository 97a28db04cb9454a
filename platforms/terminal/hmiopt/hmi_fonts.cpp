/*
 * Selects text fonts for the canvas library. A family, size and style become a file name; the font
 * is then found among the loaded ones or read from font storage into a slot, defined in the
 * library and set in g_HmiGraphicContext, which HmiGraphicInitAll must have filled. The loaded
 * fonts are shared state: their slots and a list ordered by last use, from which the font to
 * replace is taken.
 */
#include "platforms/terminal/hmiopt/hmi_fonts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "utils/common/module_state.h"
#include "utils/common/pw_error_codes.h"

namespace {

// [family][size][style]; empty: the fallback.
constexpr const char* kFontTable[3][4][4] = {
    {{"helvR08", "", "", ""},
     {"helvR10", "helvB10", "helvO10", "helvBO10"},
     {"helvR14", "helvB14", "helvO14", "helvBO14"},
     {"helvR18", "helvB18", "helvO18", "helvBO18"}},
    {{"timR08", "", "", ""},
     {"timR10", "timB10", "timI10", "timBI10"},
     {"timR14", "timB14", "timI14", "timBI14"},
     {"timR18", "timB18", "timI18", "timBI18"}},
    {{"courR08", "", "", ""},
     {"courR10", "courB10", "courO10", "courBO10"},
     {"courR14", "courB14", "courO14", "courBO14"},
     {"courR18", "courB18", "courO18", "courBO18"}},
};
constexpr const char* kFallbackFont = "helvR10";

// The canvas library's slots 0 to 6 hold its built-in font.
constexpr int kFirstFontSlot = 7;

// A slot is in `use` exactly when it has glyphs, so the list cannot be empty when no slot is free.
// Its pointers stay valid because the array never moves.
struct FontState {
  std::array<font_item, FONT_SLOTS> map;
  std::vector<font_item*> use;  // least recently used first
  int loads = 0;

  FontState() { reset(); }
  void reset() {
    use.clear();
    loads = 0;
    // The five slots get library numbers 7 to 11.
    for (int i = 0; i < FONT_SLOTS; ++i) {
      font_free(&map[static_cast<std::size_t>(i)]);
      map[static_cast<std::size_t>(i)].tbl_index = kFirstFontSlot + i;
    }
  }
};

FontState& font_state() {
  static FontState state;
  return state;
}

const zuk::StateReset reset_hmi_fonts{"hmi_fonts", [] { font_state().reset(); }};

bool read_font_file(const char* path, std::vector<std::uint8_t>& out) {
  const uint32_t fid = FileOpFileOpen(path, "r");
  if (fid == 0) return false;
  const int size = FileOpFileSeek(fid, 0, 3);
  // The size is checked before memory is taken for it, and the position must be set back before
  // reading.
  bool ok = size >= 0 && static_cast<std::size_t>(size) <= zuk::terminal::kFontFileMax &&
            FileOpFileSeek(fid, 0, 1) == 0;
  if (ok) {
    out.resize(static_cast<std::size_t>(size));
    uint32_t got = static_cast<uint32_t>(out.size());
    // A short read is a failure; an empty file passes here and is left to parse_font_file.
    ok = out.empty() || (FileOpFileRead32(fid, out.data(), &got) == 0 && got == out.size());
  }
  FileOpFileClose(fid);
  return ok;
}

}  // namespace

const char* font_name(const cvfont_attr& attr) {
  // The table is indexed directly, so the range check must come first. Family 1, size 2, style 1
  // gives "timB14"; size 0 with style 1 is an empty entry and gives the fallback.
  if (attr.family < 0 || attr.family > 2 || attr.size < 0 || attr.size > 3 || attr.style < 0 || attr.style > 3)
    return kFallbackFont;
  const char* name = kFontTable[attr.family][attr.size][attr.style];
  return name[0] != '\0' ? name : kFallbackFont;
}

// tbl_index is kept, as it belongs to the slot and not to the font in it.
void font_free(font_item* item) {
  if (item == nullptr) return;
  item->glyphs.reset();
  item->name[0] = '\0';
}

int font_load(const char* name, font_item* item) {
  if (name == nullptr || item == nullptr) return HMI_ERR_FAILED;
  font_free(item);
  char path[81];
  // The length limit also keeps the strcpy below inside item->name.
  if (std::strlen(name) > FONT_NAME_MAX || FileOpFileName(ST_FONTS, name, path, sizeof path) != 0)
    return HMI_ERR_FAILED;
  // Counted before the file is opened, so failed reads count too.
  ++font_state().loads;
  std::vector<std::uint8_t> data;
  if (!read_font_file(path, data)) return HMI_ERR_FAILED;
  auto parsed = zuk::terminal::parse_font_file(data);
  if (!parsed) return HMI_ERR_FAILED;
  item->glyphs = std::move(parsed).value();
  std::strcpy(item->name, name);
  return 0;
}

int HmiTextFontSelect(int family, int size, int style) {
  const char* name = font_name(cvfont_attr{family, size, style});
  FontState& st = font_state();
  auto found = std::find_if(st.use.begin(), st.use.end(),
                            [name](const font_item* it) { return std::strcmp(it->name, name) == 0; });
  font_item* item = nullptr;
  if (found != st.use.end()) {
    // Taken out here and appended again below, which makes it the most recently used.
    item = *found;
    st.use.erase(found);
  } else {
    auto free_slot = std::find_if(st.map.begin(), st.map.end(), [](const font_item& it) { return !it.glyphs; });
    // With all slots taken, the front of the list is the font unused for longest.
    item = free_slot != st.map.end() ? &*free_slot : st.use.front();
    // Loaded aside and defined before the old font is freed: the platform's
    // table still points at the old one, and looks at it when redefined.
    font_item fresh;
    // A failed load returns with the slots and the list unchanged.
    if (font_load(name, &fresh) != 0) return HMI_ERR_FAILED;
    if (hmiOpDefineFont(static_cast<short>(item->tbl_index), &fresh.glyphs->font) != 0) return HMI_ERR_FAILED;
    if (item->glyphs) st.use.erase(std::find(st.use.begin(), st.use.end(), item));
    // Moving the pointer leaves the font at the same address, so the definition just made stays
    // valid after `fresh` is gone.
    item->glyphs = std::move(fresh.glyphs);
    std::strcpy(item->name, fresh.name);
  }
  st.use.push_back(item);
  if (hmiOpDefineFont(static_cast<short>(item->tbl_index), &item->glyphs->font) != 0) return HMI_ERR_FAILED;
  // Without a graphic context the call fails, but the font stays loaded and a later call finds it
  // without reading the file.
  if (g_HmiGraphicContext == nullptr ||
      hmiOpSetFont(g_HmiGraphicContext, static_cast<short>(item->tbl_index)) != 0)
    return HMI_ERR_FAILED;
  return 0;
}

int HmiTextFontSelectASCII(int family, int size, int style) {
  if (HmiTextFontSelect(family, size, style) != 0) return HMI_ERR_FAILED;
  // Font -1: the platform's own.
  if (hmiADFont(get_display_channel(), reinterpret_cast<const void*>(static_cast<std::intptr_t>(-1))) != 0)
    return HMI_ERR_FAILED;
  return 0;
}

namespace zuk::terminal {

int font_loads() { return font_state().loads; }

}  // namespace zuk::terminal
