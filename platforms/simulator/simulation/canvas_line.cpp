// Lines: Cohen-Sutherland clipping, then runs and Bresenham's algorithm on
// whole bytes with masks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platforms/simulator/simulation/api/hmi_op.h"
#include "platforms/simulator/simulation/canvas_draw.h"

namespace {

// Draws a one-pixel line in the context's foreground. hmiOpDrawLine has clip_line cut the line to
// the canvas, then hands what is left to horizontal_run, vertical_run or bresenham, which write
// through a Raster. Those three test no bounds, so clipping must come first. Clipping may also
// exchange the two ends, so each of them puts its ends in order itself.
constexpr unsigned kLeft = 0x1000;
constexpr unsigned kRight = 0x2000;
constexpr unsigned kAbove = 0x4000;
constexpr unsigned kBelow = 0x8000;

struct LineEnd {
  std::int64_t x;
  std::int64_t y;
};

unsigned out_code(const LineEnd& p, int w, int h) {
  unsigned code = 0;
  if (p.x < 0) code |= kLeft;
  if (p.x > w - 1) code |= kRight;
  if (p.y < 0) code |= kAbove;
  if (p.y > h - 1) code |= kBelow;
  return code;
}

// Clips the line to the canvas; false when nothing of it is left. Moves use
// the slope of the unclipped line, divisions truncating toward zero.
bool clip_line(LineEnd& a, LineEnd& b, int w, int h) {
  // Taken once from the unclipped ends, because moved ends are rounded and would bend the slope. A
  // later swap of the ends does no harm: dy / dx is the same from either end.
  const std::int64_t dx = b.x - a.x;
  const std::int64_t dy = b.y - a.y;
  unsigned ca = out_code(a, w, h);
  unsigned cb = out_code(b, w, h);
  // Each pass puts one end on an edge; a handful always suffices, the bound
  // only guards against rounding that would keep an end outside.
  for (int pass = 0; pass < 16; ++pass) {
    if ((ca | cb) == 0) return true;
    // Both ends lie beyond the same edge. This also keeps the divisions below from a zero divisor:
    // with dx 0 both ends share x, so one beyond the left or right edge ends here, and likewise
    // for dy.
    if ((ca & cb) != 0) return false;
    if (ca == 0) {
      std::swap(a, b);
      std::swap(ca, cb);
    }
    if (ca & (kLeft | kRight)) {
      const std::int64_t nx = (ca & kLeft) ? 0 : w - 1;
      // From (-10, 0) to (10, 10) the left end moves 10 * 10 / 20 = 5 rows, to (0, 5). If the new
      // row is still outside, a later pass moves it.
      a.y += (nx - a.x) * dy / dx;
      a.x = nx;
    } else {
      const std::int64_t ny = (ca & kAbove) ? 0 : h - 1;
      a.x += (ny - a.y) * dx / dy;
      a.y = ny;
    }
    ca = out_code(a, w, h);
  }
  return false;
}

struct Raster {
  std::uint8_t* bm;
  std::size_t stride;  // bytes a row
  int depth;
  std::uint8_t colour;  // the colour repeated over a whole byte

  std::size_t offset(int x, int y) const {
    return static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(depth == 8 ? x : x / 8);
  }
  std::uint8_t mask(int x) const { return depth == 8 ? 0xFF : static_cast<std::uint8_t>(0x80u >> (x % 8)); }
  // Changes only the bits in m, so the neighbouring pixels in a 1-bit byte survive.
  void put(std::size_t at, std::uint8_t m) const {
    bm[at] = static_cast<std::uint8_t>((bm[at] & ~m) | (colour & m));
  }
};

void horizontal_run(const Raster& r, int x1, int x2, int y) {
  if (x1 > x2) std::swap(x1, x2);
  if (r.depth == 8) {
    std::memset(r.bm + r.offset(x1, y), r.colour, static_cast<std::size_t>(x2 - x1 + 1));
    return;
  }
  const std::size_t first = r.offset(x1, y);
  const std::size_t last = r.offset(x2, y);
  // Column 0 is the high bit. For x1 = 3 and x2 = 5 head is 0x1F and tail 0xFC, and their overlap
  // 0x1C covers columns 3 to 5.
  const auto head = static_cast<std::uint8_t>(0xFFu >> (x1 % 8));
  const auto tail = static_cast<std::uint8_t>(0xFFu << (7 - x2 % 8));
  if (first == last) {
    r.put(first, static_cast<std::uint8_t>(head & tail));
    return;
  }
  r.put(first, head);
  for (std::size_t at = first + 1; at < last; ++at) r.bm[at] = r.colour;
  r.put(last, tail);
}

void vertical_run(const Raster& r, int x, int y1, int y2) {
  if (y1 > y2) std::swap(y1, y2);
  const std::uint8_t m = r.mask(x);
  for (int y = y1; y <= y2; ++y) r.put(r.offset(x, y), m);
}

void bresenham(const Raster& r, int x1, int y1, int x2, int y2) {
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1;
  const int dy = y2 > y1 ? y2 - y1 : y1 - y2;
  const int ystep = y2 > y1 ? 1 : -1;
  int x = x1;
  int y = y1;
  // Steps along the longer axis, so that no gap appears; d tells when to step the shorter one.
  // From (0, 0) to (4, 2) d starts at 0, which keeps the row, and the rows drawn are 0, 0, 1, 1,
  // 2.
  if (dx <= dy) {
    int d = 2 * dx - dy;
    for (int i = 0; i <= dy; ++i) {
      r.put(r.offset(x, y), r.mask(x));
      y += ystep;
      if (d > 0) {
        ++x;
        d += 2 * (dx - dy);
      } else {
        d += 2 * dx;
      }
    }
  } else {
    int d = 2 * dy - dx;
    for (int i = 0; i <= dx; ++i) {
      r.put(r.offset(x, y), r.mask(x));
      ++x;
      if (d > 0) {
        y += ystep;
        d += 2 * (dy - dx);
      } else {
        d += 2 * dy;
      }
    }
  }
}

}  // namespace

std::int16_t hmiOpDrawLine(Canvas* canvas, GC* gc, Coord x1, Coord y1, Coord x2, Coord y2) {
  if (canvas == nullptr || gc == nullptr || canvas->bm == nullptr) return OPTIC_INVALID_PARAMETER;
  if (zuk::sim::colour_above(*canvas, gc->foreground)) return OPTIC_INVALID_COLOR;
  if (canvas->w <= 0 || canvas->h <= 0 || (canvas->depth != 1 && canvas->depth != 8)) return OPTIC_NO_ERROR;
  LineEnd a{x1, y1};
  LineEnd b{x2, y2};
  if (!clip_line(a, b, canvas->w, canvas->h)) return OPTIC_NO_ERROR;

  const Raster r{canvas->bm, zuk::sim::row_stride(*canvas), canvas->depth,
                 canvas->depth == 8 ? gc->foreground : static_cast<std::uint8_t>((gc->foreground & 1) ? 0xFF : 0x00)};
  const int ax = static_cast<int>(a.x), ay = static_cast<int>(a.y);
  const int bx = static_cast<int>(b.x), by = static_cast<int>(b.y);
  if (ay == by)
    horizontal_run(r, ax, bx, ay);
  else if (ax == bx)
    vertical_run(r, ax, ay, by);
  else
    bresenham(r, ax, ay, bx, by);
  return OPTIC_NO_ERROR;
}
