// Fuzz entry point of the canvas library and the alphanumeric display:
// the input is a program of drawing operations with coordinates, sizes and
// text that pages decide. Each canvas has a guard zone behind it; a write
// there, or any memory error, is a failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/api/hmi_op.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "tests/platforms/simulator/simulation/fuzz/fuzz_bytes.h"
#include "tests/utils/tracelog/fuzz_quiet_trace.h"
#include "utils/common/module_state.h"

namespace {

// Adds text to the plain byte reader. Reads past the end give zeros, so an operation that starts
// on the last bytes still runs to its end.
class Input : public FuzzBytes {
 public:
  using FuzzBytes::FuzzBytes;
  // The first byte modulo 24 gives a length of 0 to 23, cut short when the input ends. Zero bytes
  // may occur inside the text.
  std::string text() {
    const std::size_t n = byte() % 24;
    std::string s;
    for (std::size_t i = 0; i < n && !empty(); ++i) s += static_cast<char>(byte());
    return s;
  }
};

constexpr std::size_t kGuard = 64;

// Memory is one byte per pixel plus the guard whatever the depth, so a 1-bit canvas has far more
// room behind it than kGuard.
struct Guarded {
  Guarded(Dimen w, Dimen h, Color palette) : memory(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) + kGuard, 0) {
    hmiOpDefineCanvas(&canvas, w, h, palette, memory.data());
  }
  // Rows are rounded up to whole bytes. At depth 1 the 20 by 16 canvas uses (20 + 7) / 8 = 3 bytes
  // a row, 48 in all, so bytes 48 to 383 must still hold the zeros they started with.
  void check() const {
    const std::size_t row = (static_cast<std::size_t>(canvas.w) * canvas.depth + 7) / 8;
    const std::size_t used = static_cast<std::size_t>(canvas.h) * row;
    for (std::size_t i = used; i < memory.size(); ++i)
      if (memory[i] != 0) std::abort();
  }
  std::vector<std::uint8_t> memory;
  Canvas canvas{};
};

void draw(Input& in, Canvas& canvas) {
  GC gc{};
  gc.foreground = in.byte();
  gc.background = in.byte() % 2;
  gc.textMode = static_cast<TextMode>(in.byte() % 2);
  gc.textDir = static_cast<TextDir>(in.byte() % 6);
  gc.rectType = static_cast<RectType>(in.byte() % 5);
  gc.textUnderline = in.byte() % 2;
  gc.underlineColor = in.byte();
  // Gives -4 to 35, so negative font ids are tried too.
  gc.fontId = static_cast<std::int16_t>(in.byte() % 40 - 4);
  const Coord x = in.word(), y = in.word();
  switch (in.byte() % 4) {
    case 0:
      hmiOpDrawLine(&canvas, &gc, x, y, in.word(), in.word());
      break;
    case 1: {
      // The byte is widened to int first, so the sizes run from -8 to 247 before the cast to
      // Dimen.
      const Dimen w = static_cast<Dimen>(in.byte() - 8), h = static_cast<Dimen>(in.byte() - 8);
      hmiOpDrawRect(&canvas, &gc, x, y, w, h);
      break;
    }
    case 2: {
      const std::string s = in.text();
      TextExtent ext{};
      hmiOpTextExtent(&gc, s.data(), static_cast<short>(s.size()), &ext);
      hmiOpDrawText(&canvas, &gc, x, y, s.data(), static_cast<short>(s.size()));
      break;
    }
    default:
      hmiOpDrawPoint(&canvas, &gc, x, y);
      hmiOpClearCanvas(&canvas, &gc);
      break;
  }
}

void display(Input& in, std::uint32_t handle) {
  // An odd byte sets bit 24 and puts a 16-bit value below it. The cast to unsigned stops a
  // negative word from spreading into the upper bits: -1 becomes 0x0100FFFF, not 0xFFFFFFFF.
  const std::uint32_t line = in.byte() % 2 ? 0x01000000u | static_cast<std::uint16_t>(in.word()) : in.byte();
  const std::uint32_t column = in.byte() % 2 ? 0x01000000u | static_cast<std::uint16_t>(in.word()) : in.byte();
  switch (in.byte() % 4) {
    case 0:
      hmiADAutoCentre(handle, in.byte() % 2);
      break;
    case 1:
      hmiADClearLine(handle, static_cast<std::uint16_t>(in.word()));
      break;
    case 2:
      hmiGraphicBppSet(handle, static_cast<hmiBpp_t>(in.byte() % 2));
      break;
    default:
      // A small number from 0 to 33 travels in the pointer argument; 0 is a null pointer.
      hmiADFont(handle, reinterpret_cast<const void*>(std::uintptr_t{in.byte()} % 34));
      break;
  }
  const std::string s = in.text();
  // Runs after the chosen call, so the text meets the setting just changed. It ends at its first
  // zero byte.
  hmiADDisplayText(handle, line, column, s.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zuk::reset_all_state();
  zuk_fuzz::quiet_trace();
  Input in(data, size);
  Guarded one(64, 32, 2);
  Guarded eight(40, 30, 0);
  Guarded narrow(20, 16, 2);  // 1-bit rows with padding bits
  etl.model = in.byte() % 2 ? 8550 : 5100;
  if (init_hmi() != 0) std::abort();
  std::uint32_t handle = 0;
  if (hmiOpen("DEFAULT", &handle) != 0) std::abort();
  // The cap of 64 operations bounds the time one input can take.
  for (int op = 0; op < 64 && !in.empty(); ++op) {
    switch (in.byte() % 4) {
      case 0:
        draw(in, one.canvas);
        break;
      case 1:
        draw(in, eight.canvas);
        break;
      case 3:
        draw(in, narrow.canvas);
        break;
      default:
        display(in, handle);
        break;
    }
  }
  one.check();
  eight.check();
  narrow.check();
  zuk::reset_all_state();
  zuk_fuzz::quiet_trace();
  return 0;
}
