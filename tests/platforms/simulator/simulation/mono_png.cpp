/*
 * Turns a one-bit picture into a PNG byte stream and back. The encoder writes the signature, then
 * header, data and end chunks through one helper, inverting the dots and deflating the rows on the
 * way. The decoder walks the chunks, joins the data, inflates it to a size computed from the
 * header, undoes the row filters and inverts back. Failure is an empty vector from the encoder and
 * nullopt from the decoder.
 */
#include "tests/platforms/simulator/simulation/mono_png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "utils/common/byte_order.h"

namespace zuk_test {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kIhdrSize = 13;

std::size_t row_bytes(std::uint32_t width) { return (static_cast<std::size_t>(width) + 7) / 8; }

void append_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, 4> word{};
  zuk::be::write32(word, 0, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), word.begin(), word.end());
  // The checksum starts at the type, so this offset is taken after the length word has been
  // written.
  const std::size_t typed_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + typed_at, static_cast<uInt>(out.size() - typed_at));
  zuk::be::write32(word, 0, static_cast<std::uint32_t>(crc));
  out.insert(out.end(), word.begin(), word.end());
}

// PNG's Paeth predictor: the neighbour closest to a + b - c, ties going to a, then b. For a=10,
// b=20, c=10 the estimate is 20, the distances are 10, 0 and 10, and b wins.
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes the per-row filters; at depth 1 the filters step one byte.
bool unfilter(const std::vector<std::uint8_t>& raw, std::size_t stride, std::uint32_t height, std::vector<std::uint8_t>& out) {
  out.assign(stride * height, 0);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    std::uint8_t* row = &out[y * stride];
    // The row above is read from the output, already unfiltered, so rows must be handled top down.
    // The first row has none and counts as zeros.
    const std::uint8_t* up = y > 0 ? &out[(y - 1) * stride] : nullptr;
    for (std::size_t x = 0; x < stride; ++x) {
      const int a = x > 0 ? row[x - 1] : 0;
      const int b = up != nullptr ? up[x] : 0;
      const int c = (x > 0 && up != nullptr) ? up[x - 1] : 0;
      int predicted = 0;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = paeth(a, b, c); break;
        default: return false;
      }
      // PNG filters work modulo 256, so the cast drops the carry on purpose.
      row[x] = static_cast<std::uint8_t>(in[x] + predicted);
    }
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> encode_mono_png(const MonoPicture& picture) {
  std::vector<std::uint8_t> out(kPngSignature.begin(), kPngSignature.end());
  std::array<std::uint8_t, kIhdrSize> header{};
  zuk::be::write32(header, 0, picture.width);
  zuk::be::write32(header, 4, picture.height);
  header[8] = 1;  // bit depth; colour type 0 (grey), deflate, filters 0, no interlace
  append_chunk(out, "IHDR", header);

  // PNG's grey 0 is black: the dots are inverted, each row behind filter 0.
  const std::size_t stride = row_bytes(picture.width);
  std::vector<std::uint8_t> raw;
  for (std::size_t y = 0; y < picture.height; ++y) {
    raw.push_back(0);
    for (std::size_t x = 0; x < stride; ++x) raw.push_back(static_cast<std::uint8_t>(~picture.rows[y * stride + x]));
  }
  // In: the room available, the worst case for this input. Out: the bytes really written, to which
  // the buffer is then cut.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return {};
  packed.resize(packed_size);
  append_chunk(out, "IDAT", packed);
  append_chunk(out, "IEND", {});
  return out;
}

std::optional<MonoPicture> decode_mono_png(std::span<const std::uint8_t> file) {
  if (file.size() < kPngSignature.size() || !std::equal(kPngSignature.begin(), kPngSignature.end(), file.begin()))
    return std::nullopt;
  MonoPicture picture;
  std::vector<std::uint8_t> packed;
  bool header_seen = false;
  for (std::size_t at = kPngSignature.size(); at + 12 <= file.size();) {
    const std::uint32_t length = zuk::be::read32(file, at);
    // The loop condition guarantees 12 bytes here (length, type, checksum), so the subtraction
    // cannot wrap, and a chunk that overruns the file is refused before its data is touched.
    if (length > file.size() - at - 12) return std::nullopt;
    const std::string_view type(reinterpret_cast<const char*>(&file[at + 4]), 4);
    const auto data = file.subspan(at + 8, length);
    if (type == "IHDR") {
      if (length != kIhdrSize || data[8] != 1 || data[9] != 0 || data[12] != 0) return std::nullopt;
      picture.width = zuk::be::read32(data, 0);
      picture.height = zuk::be::read32(data, 4);
      header_seen = true;
    } else if (type == "IDAT") {
      // The compressed stream may be split over several IDAT chunks, which join in file order.
      packed.insert(packed.end(), data.begin(), data.end());
    } else if (type == "IEND") {
      break;
    }
    at += 12 + length;
  }
  if (!header_seen || picture.width == 0 || picture.height == 0 || picture.height > 1u << 16) return std::nullopt;
  const std::size_t stride = row_bytes(picture.width);
  std::vector<std::uint8_t> raw((stride + 1) * picture.height);
  uLongf raw_size = static_cast<uLongf>(raw.size());
  // The inflated size must match exactly: more data than the buffer holds fails in zlib, less
  // shows up in raw_size.
  if (uncompress(raw.data(), &raw_size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      raw_size != raw.size())
    return std::nullopt;
  if (!unfilter(raw, stride, picture.height, picture.rows)) return std::nullopt;
  // The inversion also flips the padding bits, so they are cleared afterwards for operator== to
  // work. At width 12 the mask is 0xFF00 >> 4, whose low byte 0xF0 keeps the four used bits.
  for (std::uint8_t& byte : picture.rows) byte = static_cast<std::uint8_t>(~byte);
  // Padding bits past the width are not part of the picture.
  if (picture.width % 8 != 0)
    for (std::size_t y = 0; y < picture.height; ++y)
      picture.rows[y * stride + stride - 1] &= static_cast<std::uint8_t>(0xFF00u >> (picture.width % 8));
  return picture;
}

}  // namespace zuk_test
