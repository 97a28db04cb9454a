// Any bytes as the drawing board's samples, in a box whose place and size
// the first four bytes choose on a model 8550's screen: the image is written
// within its bytes only (the sanitizer watches the rest).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platforms/terminal/async/sign_capt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const SignGeometry g{data[0], data[1], 1 + data[2], 1 + data[3], 240, 240, 1536, 1536};
  std::vector<std::uint8_t> image(sign_image_size(g.w, g.h));
  if (sign_samples_draw({data + 4, size - 4}, g, image) != 0) __builtin_trap();
  return 0;
}
