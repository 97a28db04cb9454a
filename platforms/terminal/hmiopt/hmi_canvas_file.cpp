// Image files into canvases: a 6-byte header (version, width and height
// little-endian, depth), the pixel rows, and for depth 34 from version '1'
// on an alpha plane in the last w x h bytes.
#include <algorithm>
#include <array>

#include "platforms/terminal/filemngt/file_op.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "utils/common/byte_order.h"

namespace {

constexpr std::size_t kImageHeader = 6;

bool valid_depth(int depth) { return depth == 1 || depth == 8 || depth == 24 || depth == 33 || depth == 34; }

// Succeeds only when the seek lands on the asked offset and all n bytes arrive; a short read is a
// failure.
bool read_from_file(void* source, std::size_t at, uint8_t* dst, std::size_t n) {
  const uint32_t fid = *static_cast<uint32_t*>(source);
  if (FileOpFileSeek(fid, static_cast<int32_t>(at), 1) != static_cast<int>(at)) return false;
  uint32_t got = static_cast<uint32_t>(n);
  return FileOpFileRead32(fid, dst, &got) == 0 && got == n;
}

}  // namespace

namespace zuk::terminal {

// The pixels come from right behind the header and the alpha plane from the end of the image, so
// its size must be known beforehand.
int canvas_from_image(HmiCanv& canvas, std::size_t size, ImageReader read, void* source) {
  if (size < kImageHeader) return HMI_CANV_ERR_IMAGE;
  std::array<uint8_t, kImageHeader> head{};
  if (!read(source, 0, head.data(), head.size())) return HMI_CANV_ERR_IMAGE;
  // A bare header is accepted and leaves the canvas as it was.
  if (size == kImageHeader) return 0;
  const int version = head[0];
  const int w = le::read16(head, 1);
  const int h = le::read16(head, 3);
  const int depth = head[5];
  // HmiCanvInit would store an unknown depth as 24, and a size above INT16_MAX would turn negative
  // in the casts below.
  if (!valid_depth(depth) || w > INT16_MAX || h > INT16_MAX) return HMI_CANV_ERR_IMAGE;
  if (const int rc = HmiCanvInit(&canvas, static_cast<int16_t>(w), static_cast<int16_t>(h),
                                 static_cast<int16_t>(depth), 0);
      rc != 0)
    return rc;
  const std::size_t body = size - kImageHeader;
  const bool has_alpha = depth == 34 && version >= '1';
  // Alpha claims its bytes first. A 10 x 10 image of depth 34 with a 400-byte body has 100 for
  // alpha and 300 for pixels.
  const std::size_t alpha_len =
      has_alpha ? std::min(body, static_cast<std::size_t>(canvas.w) * static_cast<std::size_t>(canvas.h)) : 0;
  const std::size_t bitmap = static_cast<std::size_t>(canvas_row_bytes(canvas)) * static_cast<std::size_t>(canvas.h);
  // Surplus bytes are ignored; a short body leaves the remaining rows with their initial fill.
  const std::size_t pixels = std::min(body - alpha_len, bitmap);
  if ((pixels > 0 && !read(source, kImageHeader, canvas.bm, pixels)) ||
      (alpha_len > 0 && !read(source, size - alpha_len, canvas.acb, alpha_len))) {
    HmiCanvFree(&canvas);
    return HMI_CANV_ERR_IMAGE;
  }
  return 0;
}

}  // namespace zuk::terminal

// The old content is gone even when the file cannot be opened.
int HmiFile2Canv(HmiCanv* canvas, const char* file_name) {
  if (canvas == nullptr || file_name == nullptr) return HMI_CANV_ERR_IMAGE;
  HmiCanvFree(canvas);
  uint32_t fid = FileOpFileOpen(file_name, "r");
  if (fid == 0) return FileOpFileErrnoGet();
  const int size = FileOpFileSeek(fid, 0, 3);
  // A negative size is itself the error code to return.
  int rc = size < 0 ? size : zuk::terminal::canvas_from_image(*canvas, static_cast<std::size_t>(size),
                                                               read_from_file, &fid);
  FileOpFileClose(fid);
  if (rc != 0) HmiCanvFree(canvas);
  return rc;
}
