// Reading a screen image (or a bare run of body records): a position over the
// bytes that never reads past their end. A read beyond the end marks the
// cursor failed and yields zeros; callers check ok() once per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "browser/tmlparse/bxml_errors.h"
#include "utils/common/byte_order.h"

// Results of the image readers: a record that runs past the end of the
// image, a type byte or tag it does not know, or a chain that does not move
// forward; an operation code above 10.
inline constexpr int SCR_ERR_BAD_IMAGE = BXML_ERR_BAD_CONTENT;
inline constexpr int SCR_ERR_BAD_OPERATION = BXML_ERR_ATTR_VALUE;

class ScrCursor {
 public:
  explicit ScrCursor(std::span<const uint8_t> image, std::size_t pos = 0) : image_(image), pos_(pos) {
    if (pos_ > image_.size()) fail();
  }

  bool ok() const { return ok_; }
  std::size_t pos() const { return pos_; }
  std::span<const uint8_t> image() const { return image_; }
  void fail() { ok_ = false; }
  void seek(std::size_t pos) {
    if (pos > image_.size()) fail();
    else pos_ = pos;
  }

  uint8_t u8() { return room(1) ? image_[pos_++] : 0; }
  uint16_t u16() {
    if (!room(2)) return 0;
    pos_ += 2;
    return zuk::le::read16(image_, pos_ - 2);
  }
  uint32_t u32() {
    if (!room(4)) return 0;
    pos_ += 4;
    return zuk::le::read32(image_, pos_ - 4);
  }
  std::span<const uint8_t> bytes(std::size_t n) {
    if (!room(n)) return {};
    pos_ += n;
    return image_.subspan(pos_ - n, n);
  }
  // A string without its 0 byte, which follows it in the image (so data()
  // is a C string).
  std::string_view str() {
    for (std::size_t i = pos_; ok_ && i < image_.size(); ++i) {
      if (image_[i] != 0) continue;
      std::string_view text(reinterpret_cast<const char*>(image_.data() + pos_), i - pos_);
      pos_ = i + 1;
      return text;
    }
    fail();
    return {};
  }

 private:
  bool room(std::size_t n) {
    if (ok_ && image_.size() - pos_ >= n) return true;
    fail();
    return false;
  }

  std::span<const uint8_t> image_;
  std::size_t pos_;
  bool ok_ = true;
};
