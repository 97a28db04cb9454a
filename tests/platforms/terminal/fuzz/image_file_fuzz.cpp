// Any bytes as an image file: refused or read into a canvas, never outside
// the input nor the canvas.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platforms/terminal/hmiopt/hmi_canvas.h"

namespace {

struct Input {
  const std::uint8_t* data;
  std::size_t size;
};

bool read_input(void* source, std::size_t at, std::uint8_t* dst, std::size_t n) {
  const auto* in = static_cast<const Input*>(source);
  if (at > in->size || n > in->size - at) return false;
  if (n > 0) std::memcpy(dst, in->data + at, n);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Keep canvases small enough for the fuzzer's memory limit.
  if (size >= 5) {
    const std::uint64_t w = data[1] | (data[2] << 8);
    const std::uint64_t h = data[3] | (data[4] << 8);
    if (w * h > (1u << 22)) return 0;
  }
  Input in{data, size};
  HmiCanv canvas{};
  if (zuk::terminal::canvas_from_image(canvas, size, read_input, &in) == 0 && canvas.bm != nullptr) {
    HmiCanv copy{};
    if (HmiCanvInit(&copy, 16, 16, canvas.depth == 1 ? 1 : 8, 0) == 0)
      (void)HmiMapCanv(&canvas, 0, 0, canvas.w, canvas.h, &copy, 0, 0, -1, 0);
    HmiCanvFree(&copy);
  }
  HmiCanvFree(&canvas);
  return 0;
}
