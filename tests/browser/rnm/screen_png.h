// Drawn screens as PNG files (8-bit RGB, no interlacing) for golden
// pictures: written by us and read back only from files we wrote.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "utils/common/byte_order.h"

namespace zuk_test {

// `rgb` must hold width * 3 * height bytes, as the encoder reads that many without checking.
// Equality compares the size and every byte, so a single differing sample makes two pictures
// unequal.
struct RgbPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgb;  // rows of width x 3 bytes

  bool operator==(const RgbPicture&) const = default;
};

namespace png_detail {

inline constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The length counts the data alone, while the checksum covers type and data but not the length. A
// header chunk with 13 bytes of data therefore takes 4 + 4 + 13 + 4 = 25 bytes.
inline void chunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data) {
  std::vector<uint8_t> len(4);
  zuk::be::write32(len, 0, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), len.begin(), len.end());
  const std::size_t type_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, out.data() + type_at, static_cast<uInt>(out.size() - type_at));
  std::vector<uint8_t> c(4);
  zuk::be::write32(c, 0, static_cast<uint32_t>(crc));
  out.insert(out.end(), c.begin(), c.end());
}

}  // namespace png_detail

inline std::vector<uint8_t> encode_rgb_png(const RgbPicture& p) {
  std::vector<uint8_t> out(std::begin(png_detail::kSignature), std::end(png_detail::kSignature));
  std::vector<uint8_t> ihdr(13, 0);
  zuk::be::write32(ihdr, 0, p.width);
  zuk::be::write32(ihdr, 4, p.height);
  ihdr[8] = 8;  // bits a sample
  ihdr[9] = 2;  // truecolour
  png_detail::chunk(out, "IHDR", ihdr);
  std::vector<uint8_t> raw;
  const std::size_t row = p.width * 3;
  for (uint32_t y = 0; y < p.height; ++y) {
    // Each row starts with its filter type, 0 for unfiltered, so a 2 x 2 picture gives 2 * (1 + 6)
    // = 14 raw bytes.
    raw.push_back(0);
    raw.insert(raw.end(), p.rgb.begin() + static_cast<std::ptrdiff_t>(y * row),
               p.rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
  }
  // compressBound() gives the worst case, so the buffer is large enough; compress2() then sets
  // `size` to the bytes really used, and the rest is cut off.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(size);
  compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
  z.resize(size);
  png_detail::chunk(out, "IDAT", z);
  png_detail::chunk(out, "IEND", {});
  return out;
}

// What encode_rgb_png wrote; none for anything else.
inline std::optional<RgbPicture> decode_rgb_png(std::span<const uint8_t> file) {
  if (file.size() < 8 || !std::equal(file.begin(), file.begin() + 8, std::begin(png_detail::kSignature)))
    return std::nullopt;
  RgbPicture p;
  std::vector<uint8_t> z;
  std::size_t at = 8;
  // 12 is the size of a chunk without data: length, type and checksum, 4 bytes each.
  while (at + 12 <= file.size()) {
    const uint32_t len = zuk::be::read32(file, at);
    if (at + 12 + len > file.size()) return std::nullopt;
    const std::string_view type(reinterpret_cast<const char*>(file.data() + at + 4), 4);
    const std::span<const uint8_t> data = file.subspan(at + 8, len);
    if (type == "IHDR") {
      if (len != 13 || data[8] != 8 || data[9] != 2 || data[12] != 0) return std::nullopt;
      p.width = zuk::be::read32(data, 0);
      p.height = zuk::be::read32(data, 4);
    } else if (type == "IDAT") {
      // Image data may be split over several chunks that form one zlib stream, so they are joined
      // before unpacking.
      z.insert(z.end(), data.begin(), data.end());
    }
    at += 12 + len;
  }
  const std::size_t row = p.width * 3;
  std::vector<uint8_t> raw((row + 1) * p.height);
  uLongf size = static_cast<uLongf>(raw.size());
  // A file without a header chunk leaves the width at 0 and ends here. The unpacked size must
  // match exactly, so the row loop below stays inside `raw`.
  if (p.width == 0 || uncompress(raw.data(), &size, z.data(), static_cast<uLong>(z.size())) != Z_OK ||
      size != raw.size())
    return std::nullopt;
  for (uint32_t y = 0; y < p.height; ++y) {
    // Rows with another filter would need their neighbours to be rebuilt, so they are refused.
    if (raw[y * (row + 1)] != 0) return std::nullopt;
    p.rgb.insert(p.rgb.end(), raw.begin() + static_cast<std::ptrdiff_t>(y * (row + 1) + 1),
                 raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * (row + 1)));
  }
  return p;
}

}  // namespace zuk_test
