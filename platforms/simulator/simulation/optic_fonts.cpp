/*
 * Keeps one process-wide table of font pointers, filled at construction and again at each reset.
 * optic_font reads it by slot, and hmiOpDefineFont replaces entries. Only the pointer is stored,
 * so a defined font must outlive its use in the table.
 */
#include "platforms/simulator/simulation/optic_fonts.h"

#include "platforms/simulator/simulation/matr_std.h"
#include "utils/common/module_state.h"

namespace zuk::sim {

void OpticFonts::reset() {
  opticFontTable.fill(nullptr);
  for (int slot = 0; slot <= 6; ++slot) opticFontTable[static_cast<std::size_t>(slot)] = &matr_std();
  last_defined_font_index = 0;
}

OpticFonts& optic_fonts() {
  static OpticFonts fonts;
  return fonts;
}

const FontInfo* optic_font(int id) {
  if (id < 0 || id >= OPTIC_FONT_SLOTS) return nullptr;
  return optic_fonts().opticFontTable[static_cast<std::size_t>(id)];
}

namespace {

const StateReset reset_optic_fonts{"optic_fonts", [] { optic_fonts().reset(); }};

}  // namespace

}  // namespace zuk::sim

std::int16_t hmiOpDefineFont(short fontId, void* fontInfo) {
  if (fontId < 0 || fontId >= OPTIC_FONT_SLOTS || fontInfo == nullptr) return OPTIC_INVALID_PARAMETER;
  auto& fonts = zuk::sim::optic_fonts();
  const FontInfo* old = fonts.opticFontTable[static_cast<std::size_t>(fontId)];
  const auto* font = static_cast<const FontInfo*>(fontInfo);
  // A slot holding a permanent font cannot be redefined through this call, while an empty slot or
  // an ordinary font is overwritten. A refusal leaves both the table and last_defined_font_index
  // untouched.
  if ((old != nullptr && old->permanent) || font->type == Uncompressed_Unicode) return OPTIC_INVALID_FONT;
  fonts.opticFontTable[static_cast<std::size_t>(fontId)] = font;
  fonts.last_defined_font_index = fontId;
  return OPTIC_NO_ERROR;
}
