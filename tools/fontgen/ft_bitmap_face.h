// A packaged bitmap font (PCF, BDF, anything FreeType reads) opened at its
// first fixed size, rendered one code at a time into one-bit rows. Shared by
// the font generators.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fontgen {

struct Glyph {
  bool present = false;  // the font has the code
  int width = 0;         // pixels
  int height = 0;        // rows
  int left = 0;          // from the pen to the first column
  int top = 0;           // from the baseline up to the first row
  int advance = 0;       // pixels to the next pen position
  int pitch = 0;         // bytes a row in `rows`
  std::vector<std::uint8_t> rows;  // most significant bit the leftmost pixel

  bool pixel(int r, int c) const {
    return (rows[static_cast<std::size_t>(r * pitch + c / 8)] & (0x80u >> (c % 8))) != 0;
  }
};

class BitmapFace {
 public:
  // Null, and `error` set, when the file cannot be read as a font.
  static std::unique_ptr<BitmapFace> open(const std::string& path, std::string& error);
  ~BitmapFace();
  BitmapFace(const BitmapFace&) = delete;
  BitmapFace& operator=(const BitmapFace&) = delete;

  // Rows above the baseline (baseline row included) and below it.
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }

  // Renders `code` (Unicode, Latin-1 below 256); false when FreeType fails. A
  // code the font lacks gives true with `present` false.
  bool render(unsigned code, Glyph& out);

 private:
  BitmapFace() = default;
  struct Ft;
  std::unique_ptr<Ft> ft_;
  int ascent_ = 0;
  int descent_ = 0;
};

}  // namespace fontgen
