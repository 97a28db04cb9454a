// Writes one browser font file from a packaged bitmap font read with
// FreeType:
//   cvfont_gen <font file> <output>
// Codes 0x20 to 0xFF; a code the font lacks gets an empty glyph as wide as
// the space. The layout is in platforms/terminal/hmiopt/font_file_format.h.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platforms/terminal/hmiopt/font_file_format.h"
#include "tools/fontgen/ft_bitmap_face.h"
#include "utils/common/byte_order.h"

namespace {

namespace ff = zuk::font_file;

// Builds the whole font in memory and opens the output only after each code has rendered: a
// header, one fixed-size record per code, then the glyph rows back to back. One loop fills records
// and rows together, since a record holds the offset where its rows start. The header is filled
// after the loop because it needs the widest advance and the total size of the rows.
constexpr unsigned kFirst = 0x20;
constexpr unsigned kLast = ff::kMaxCode;

// Offsets can be negative; -1 is stored as 0xFFFF, its 16-bit two's complement form.
std::uint16_t u16(int v) { return static_cast<std::uint16_t>(static_cast<std::int16_t>(v)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <font file> <output>\n", argv[0]);
    return 2;
  }
  std::string error;
  const std::unique_ptr<fontgen::BitmapFace> face = fontgen::BitmapFace::open(argv[1], error);
  if (!face) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  const int ascent = face->ascent();
  const int cell_height = ascent + face->descent();

  // Rendered before the loop because its advance becomes the width of the codes the font lacks.
  fontgen::Glyph space;
  if (!face->render(' ', space)) return 1;
  std::vector<std::uint8_t> records((kLast - kFirst + 1) * ff::kCharSize);
  std::vector<std::uint8_t> glyphs;
  int max_width = 0;
  for (unsigned code = kFirst; code <= kLast; ++code) {
    fontgen::Glyph g;
    if (!face->render(code, g)) {
      std::fprintf(stderr, "%s: cannot render code 0x%02X of %s\n", argv[0], code, argv[1]);
      return 1;
    }
    if (!g.present) g = fontgen::Glyph{false, 0, 0, 0, 0, space.advance, 0, {}};
    const std::span<std::uint8_t> rec(records.data() + (code - kFirst) * ff::kCharSize, ff::kCharSize);
    zuk::le::write16(rec, ff::chr::glyph_width, u16(g.width));
    zuk::le::write16(rec, ff::chr::glyph_height, u16(g.height));
    zuk::le::write16(rec, ff::chr::x_offset, u16(g.left));
    // FreeType counts top upwards from the baseline, the record downwards from the top of the
    // cell: ascent 10 and top 7 give 3. A glyph rising above the ascent gives a negative offset.
    zuk::le::write16(rec, ff::chr::y_offset, u16(ascent - g.top));
    zuk::le::write16(rec, ff::chr::cell_width, u16(g.advance));
    zuk::le::write16(rec, ff::chr::cell_height, u16(cell_height));
    zuk::le::write16(rec, ff::chr::bytes_per_row, u16(g.pitch));
    // Taken before the rows are appended, and counted from the start of the glyph data, not of the
    // file.
    zuk::le::write32(rec, ff::chr::glyph_at, static_cast<std::uint32_t>(glyphs.size()));
    glyphs.insert(glyphs.end(), g.rows.begin(), g.rows.end());
    max_width = std::max(max_width, g.advance);
  }

  std::array<std::uint8_t, ff::kHeaderSize> head{};
  std::copy(std::begin(ff::kMagic), std::end(ff::kMagic), head.begin());
  head[ff::header::version] = ff::kVersion;
  head[ff::header::depth] = 1;
  zuk::le::write16(head, ff::header::min_char, kFirst);
  zuk::le::write16(head, ff::header::max_char, kLast);
  zuk::le::write16(head, ff::header::char_spacing, 0);
  zuk::le::write16(head, ff::header::baseline, u16(ascent));
  zuk::le::write16(head, ff::header::max_width, u16(max_width));
  zuk::le::write16(head, ff::header::max_height, u16(cell_height));
  zuk::le::write32(head, ff::header::glyph_bytes, static_cast<std::uint32_t>(glyphs.size()));

  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  bool ok = std::fwrite(head.data(), 1, head.size(), out) == head.size() &&
            std::fwrite(records.data(), 1, records.size(), out) == records.size() &&
            std::fwrite(glyphs.data(), 1, glyphs.size(), out) == glyphs.size();
  // fclose stands first so that it runs even after a failed write; buffered bytes may fail only
  // when they are flushed here.
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
