// The display as a picture, compared with its approved PNG beside the
// tests: a difference leaves the actual picture next to the approved one
// (".actual.png") to look at before approving it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platforms/simulator/simulation/api/hmi_op.h"
#include "platforms/simulator/simulation/terminal_models.h"
#include "tests/browser/rnm/screen_png.h"

namespace zuk_test {

// In the colours the simulated display shows: a colour display through its
// eight-bit colour table, a monochrome one black on white.
inline RgbPicture display_picture_rgb(const Canvas& c) {
  RgbPicture p{static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h), {}};
  for (int yy = 0; yy < c.h; ++yy)
    for (int xx = 0; xx < c.w; ++xx) {
      int r = 0;
      int g = 0;
      int b = 0;
      if (c.depth == 8) {
        (void)hmi2qt_getRGB(c.bm[yy * c.w + xx], &zuk::sim::lut8bpp, &r, &g, &b);
      } else if (((c.bm[(yy * c.w + xx) / 8] >> (7 - xx % 8)) & 1) == 0) {
        r = g = b = 255;
      }
      p.rgb.insert(p.rgb.end(), {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
    }
  return p;
}

// `name`'s approved picture in the directory `golden`.
inline ::testing::AssertionResult matches_approved_in(const std::filesystem::path& golden, const RgbPicture& actual,
                                                      const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path approved = golden / (name + ".png");
  const fs::path actual_path = golden / (name + ".actual.png");
  std::ifstream in(approved, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto expected = decode_rgb_png(bytes);
  if (expected.has_value() && *expected == actual) {
    fs::remove(actual_path);
    return ::testing::AssertionSuccess();
  }
  const auto out = encode_rgb_png(actual);
  std::ofstream(actual_path, std::ios::binary)
      .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return ::testing::AssertionFailure() << "see " << actual_path;
}

#ifdef ZUK_RNM_GOLDEN_DIR
// The renderer's approved pictures.
inline ::testing::AssertionResult matches_approved(const RgbPicture& actual, const std::string& name) {
  return matches_approved_in(ZUK_RNM_GOLDEN_DIR, actual, name);
}
#endif

}  // namespace zuk_test
