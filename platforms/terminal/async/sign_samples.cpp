// The drawing board's raw samples drawn as strokes into a one-bit image.
#include <cstdlib>

#include "platforms/terminal/async/async_per.h"
#include "platforms/terminal/async/sign_capt.h"

namespace {

constexpr std::uint8_t kPenDown = 0xE0;  // in the box, measured from its bottom left
constexpr std::uint8_t kPenOut = 0xA0;   // outside the box, absolute

struct Point {
  int x;
  int y;
};

// A one-bit image; pixels outside it are skipped, never clamped to its
// border, so a stroke leaving the box ends there.
class Image {
 public:
  Image(std::span<std::uint8_t> bytes, int w, int h) : bytes_(bytes), w_(w), h_(h), row_((w + 7) / 8) {}

  void set(int x, int y) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    bytes_[static_cast<std::size_t>(y) * static_cast<std::size_t>(row_) + static_cast<std::size_t>(x / 8)] |=
        static_cast<std::uint8_t>(0x80 >> (x % 8));
  }

  // Bresenham's line, both ends included.
  void line(Point a, Point b) {
    if (beyond_one_edge(a, b)) return;
    const int dx = std::abs(b.x - a.x);
    const int dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1;
    const int sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      set(a.x, a.y);
      if (a.x == b.x && a.y == b.y) return;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        a.x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        a.y += sy;
      }
    }
  }

 private:
  // Both ends beyond the same edge: nothing of the line is in the image.
  bool beyond_one_edge(Point a, Point b) const {
    return (a.x < 0 && b.x < 0) || (a.y < 0 && b.y < 0) || (a.x >= w_ && b.x >= w_) || (a.y >= h_ && b.y >= h_);
  }

  std::span<std::uint8_t> bytes_;
  int w_;
  int h_;
  int row_;
};

int scale(int v, int num, int den) { return static_cast<int>(std::int64_t{v} * num / den); }

}  // namespace

std::size_t sign_image_size(int w, int h) {
  if (w <= 0 || h <= 0) return 0;
  return static_cast<std::size_t>((w + 7) / 8) * static_cast<std::size_t>(h);
}

int sign_samples_draw(std::span<const std::uint8_t> samples, const SignGeometry& g, std::span<std::uint8_t> image) {
  if (g.touch_w <= 0 || g.touch_h <= 0 || image.size() < sign_image_size(g.w, g.h)) return ASYNC_ERR;
  Image img(image, g.w, g.h);
  bool has_prev = false;
  Point prev{0, 0};
  for (std::size_t at = 0; at + 4 <= samples.size(); at += 4) {
    const std::uint8_t b1 = samples[at + 1];
    const std::uint8_t kind = b1 & 0xF0;
    const int X = (b1 & 0x0F) << 8 | samples[at];
    const int Y = (samples[at + 3] & 0x0F) << 8 | samples[at + 2];
    if (kind == kPenDown) {
      const Point p{scale(X, g.display_w, g.touch_w), g.h - scale(Y, g.display_h, g.touch_h)};
      img.set(p.x, p.y);
      if (has_prev) img.line(prev, p);
      prev = p;
      has_prev = true;
    } else if (kind == kPenOut) {
      // The stroke left the box: its last line runs to where the pen went.
      const Point p{scale(X, g.display_w, g.touch_w) - g.x, scale(Y, g.display_h, g.touch_h) - g.y};
      if (has_prev) img.line(prev, p);
      has_prev = false;
    } else {
      has_prev = false;
    }
  }
  return 0;
}
