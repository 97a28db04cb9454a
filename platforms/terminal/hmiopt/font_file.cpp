/*
 * Turns the bytes of a font file into the canvas library's font description. parse_font_file
 * checks the header, then the total size, then each character record, and copies the glyph block
 * into the LoadedFont it builds. The first inconsistency ends it with one common error, and the
 * half-built font is dropped with its unique_ptr. The font's pointers lead into the same object's
 * vectors, so it must outlive every use of the font.
 */
#include "platforms/terminal/hmiopt/font_file.h"

#include <algorithm>

#include "platforms/terminal/hmiopt/font_file_format.h"
#include "utils/common/byte_order.h"
#include "utils/common/pw_error_codes.h"

namespace zuk::terminal {

namespace {

namespace ff = font_file;

std::int16_t s16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int16_t>(le::read16(b, at));
}

Error damaged() { return Error{HMI_ERR_FAILED}; }

}  // namespace

Result<std::unique_ptr<LoadedFont>> parse_font_file(std::span<const std::uint8_t> data) {
  // The size test comes first, so the header reads below stay inside the data.
  if (data.size() < ff::kHeaderSize || !std::equal(std::begin(ff::kMagic), std::end(ff::kMagic), data.begin()))
    return damaged();
  if (data[ff::header::version] != ff::kVersion || data[ff::header::depth] != 1) return damaged();
  const unsigned min_char = le::read16(data, ff::header::min_char);
  const unsigned max_char = le::read16(data, ff::header::max_char);
  if (min_char > max_char || max_char > ff::kMaxCode) return damaged();
  // Both ends count: codes 32 to 126 give 95 records, so the glyph block starts at 24 + 95 * 18 =
  // 1734.
  const std::size_t count = max_char - min_char + 1;
  const std::size_t glyph_bytes = le::read32(data, ff::header::glyph_bytes);
  const std::size_t table_end = ff::kHeaderSize + count * ff::kCharSize;
  // The first test keeps the subtraction from wrapping below zero; the second refuses trailing
  // bytes as well as missing ones.
  if (data.size() < table_end || data.size() - table_end != glyph_bytes) return damaged();

  auto loaded = std::make_unique<LoadedFont>();
  // The vectors get their final size before any address is taken; growing them later would leave
  // the pointers in chars and font dangling.
  loaded->metrics.resize(count);
  loaded->chars.resize(count);
  loaded->glyphs.assign(data.begin() + static_cast<std::ptrdiff_t>(table_end), data.end());
  for (std::size_t i = 0; i < count; ++i) {
    const std::span<const std::uint8_t> rec = data.subspan(ff::kHeaderSize + i * ff::kCharSize, ff::kCharSize);
    CharMetrics& m = loaded->metrics[i];
    m = CharMetrics{s16(rec, ff::chr::glyph_width), s16(rec, ff::chr::glyph_height), s16(rec, ff::chr::x_offset),
                    s16(rec, ff::chr::y_offset),    s16(rec, ff::chr::cell_width),   s16(rec, ff::chr::cell_height)};
    const std::size_t per_row = le::read16(rec, ff::chr::bytes_per_row);
    const std::size_t at = le::read32(rec, ff::chr::glyph_at);
    // Negative sizes must go before the casts to size_t below, which would make them huge.
    if (m.glyphWidth < 0 || m.glyphHeight < 0 || m.cellWidth < 0 || m.cellHeight < 0) return damaged();
    // The canvas library reads exactly these bytes of a glyph.
    if (per_row != (static_cast<std::size_t>(m.glyphWidth) + 7) / 8) return damaged();
    const std::size_t size = per_row * static_cast<std::size_t>(m.glyphHeight);
    // Comparing with what is left after the start avoids a sum of start and size that could
    // overflow.
    if (at > glyph_bytes || size > glyph_bytes - at) return damaged();
    // A glyph without pixels, such as a space, gets a null bitmap but keeps its metrics.
    loaded->chars[i] = CharInfo{&m, size > 0 ? loaded->glyphs.data() + at : nullptr, 0,
                                static_cast<std::int16_t>(per_row)};
  }
  FontInfo& f = loaded->font;
  f.type = Uncompressed_Char;
  f.permanent = 0;
  f.depth = 1;
  f.direction = static_cast<char>(TextDirRight);
  f.charSpacing = s16(data, ff::header::char_spacing);
  f.baseline = s16(data, ff::header::baseline);
  f.maxWidth = s16(data, ff::header::max_width);
  f.maxHeight = s16(data, ff::header::max_height);
  f.minChar = static_cast<Unicode>(min_char);
  f.maxChar = static_cast<Unicode>(max_char);
  f.kernCount = 0;
  f.kernInfo = nullptr;
  f.charInfo = loaded->chars.data();
  f.notice = "ZUK browser font";
  f.printerInfo = PrinterInfo{0, 1, 1};
  return loaded;
}

}  // namespace zuk::terminal
