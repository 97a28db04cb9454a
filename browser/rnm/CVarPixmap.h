// A picture held in an opaque variable rather than in the page cache: the
// address names the variable; decoding, sizing and drawing are the pixmap's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "browser/rnm/CPixmap.h"

namespace zuk::rnm {

// The picture of an empty variable: version 0, 0 x 0 pixels, 1 bit a pixel.
inline constexpr std::array<uint8_t, IMAGE_HEADER_SIZE> empty_header{0, 0, 0, 0, 0, 1};

class CVarPixmap : public CPixmap {
 public:
  static constexpr Class clss{"CVarPixmap"};

  // The variable is `uri` without its 9-character scheme ("tmlvar://").
  // Null with the error recorded.
  static std::unique_ptr<CVarPixmap> ctor(const char* uri, HmiCanv* canv);

  // A variable is always at hand: 1.
  int is_cached(int validate) override;
  // The variable's bytes (the store's, `buf` left empty), or for an empty
  // value a copy of empty_header in `buf`; null with -32906 (missing),
  // -32936 (not opaque) or -32901 recorded.
  const uint8_t* get_image(ImageBuffer& buf) override;
};

}  // namespace zuk::rnm
