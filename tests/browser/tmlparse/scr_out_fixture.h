// An output buffer bound to a parser state, for the screen-image writers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/scr_out.h"
#include "browser/tmlparse/tml_valref.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"

using Bytes = std::vector<uint8_t>;

struct ScrOut {
  Bytes buf;
  tml_parser_state ps{};

  explicit ScrOut(std::size_t size = 1024) : buf(size, 0xEE) {
    ps.buf_start = ps.buf = buf.data();
    ps.buf_limit = buf.data() + buf.size();
  }

  std::size_t offset() const { return scr_offset(&ps); }
  // What was written from offset `from` on.
  Bytes written(std::size_t from = 0) const {
    return Bytes(buf.begin() + static_cast<std::ptrdiff_t>(from), buf.begin() + static_cast<std::ptrdiff_t>(offset()));
  }
  // The whole image so far, after scr_header_finish.
  std::span<const uint8_t> image() const { return {buf.data(), offset()}; }
};

// Bytes of a text with its 0 byte.
inline Bytes cstr(std::string_view text) {
  Bytes out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

// Concatenation of byte runs, for expected layouts written piece by piece.
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

inline tml_valref str_ref(const char* text) { return tml_valref_text(tml_valref_string, text); }
inline tml_valref var_ref(const char* name) { return tml_valref_text(tml_valref_var, name); }

// The display's colour indexes for one test, put back afterwards.
class ScopedPalette {
 public:
  ScopedPalette(Color black, Color white, Color transp)
      : black_(COLOR_BLACK), white_(COLOR_WHITE), transp_(COLOR_TRANSP) {
    COLOR_BLACK = black;
    COLOR_WHITE = white;
    COLOR_TRANSP = transp;
  }
  ~ScopedPalette() {
    COLOR_BLACK = black_;
    COLOR_WHITE = white_;
    COLOR_TRANSP = transp_;
  }

 private:
  Color black_, white_, transp_;
};
