/*
 * Opens a font through FreeType and copies each rendered glyph into rows without FreeType's own
 * row padding. The face has one glyph slot that the next load overwrites, so render copies out
 * what it needs before returning.
 */
#include "tools/fontgen/ft_bitmap_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace fontgen {

struct BitmapFace::Ft {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  // The face goes before the library it belongs to; the null checks cover an open that stopped
  // halfway.
  ~Ft() {
    if (face != nullptr) FT_Done_Face(face);
    if (lib != nullptr) FT_Done_FreeType(lib);
  }
};

std::unique_ptr<BitmapFace> BitmapFace::open(const std::string& path, std::string& error) {
  std::unique_ptr<BitmapFace> bf(new BitmapFace);
  bf->ft_ = std::make_unique<Ft>();
  if (FT_Init_FreeType(&bf->ft_->lib) != 0) {
    error = "cannot start FreeType";
    return nullptr;
  }
  if (FT_New_Face(bf->ft_->lib, path.c_str(), 0, &bf->ft_->face) != 0) {
    error = "cannot read the font " + path;
    return nullptr;
  }
  FT_Face face = bf->ft_->face;
  if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
  // Metrics are in 64ths of a pixel and round up: 650 gives 713 / 64 = 11 rows. The descender is
  // normally negative, hence the sign change below.
  bf->ascent_ = static_cast<int>((face->size->metrics.ascender + 63) / 64);
  bf->descent_ = static_cast<int>((-face->size->metrics.descender + 63) / 64);
  return bf;
}

// Defined here because unique_ptr can delete Ft only where the type is complete.
BitmapFace::~BitmapFace() = default;

bool BitmapFace::render(unsigned code, Glyph& out) {
  out = Glyph{};
  FT_Face face = ft_->face;
  const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
  // Index 0 means the font has no such code; out stays reset, with present false.
  if (index == 0) return true;
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.rows > 0 && bm.pixel_mode != FT_PIXEL_MODE_MONO) return false;
  out.present = true;
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.advance = static_cast<int>((slot->advance.x + 32) / 64);
  // The fewest whole bytes that hold the width: 9 pixels take 2.
  out.pitch = (out.width + 7) / 8;
  out.rows.assign(static_cast<std::size_t>(out.pitch * out.height), 0);
  for (int r = 0; r < out.height; ++r)
    for (int b = 0; b < out.pitch; ++b)
      out.rows[static_cast<std::size_t>(r * out.pitch + b)] = bm.buffer[r * bm.pitch + b];
  // Bits beyond the width may hold garbage in some fonts: keep rows clean.
  if (out.width % 8 != 0)
    for (int r = 0; r < out.height; ++r)
      out.rows[static_cast<std::size_t>(r * out.pitch + out.pitch - 1)] &=
          static_cast<std::uint8_t>(0xFF00u >> (out.width % 8));
  return true;
}

}  // namespace fontgen
