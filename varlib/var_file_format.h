// Byte layout of the store's database files (little-endian throughout):
//
//   offset 0  u16  version, written as 0x0302
//   offset 2  u16  CRC-16 of bytes 4 to the end of the file
//   offset 4  ...  body
//
// Scope file body: u16 count of variables, then the records, each
//   u32 offset of the next record from the file start (0 in the last;
//       u16 in version 2 files)
//   u8  type, u16 attr, name NUL, formatter NUL (a single NUL for none),
//   the value's encoding up to the next record (or the end of the file).
// Service list body: u16 count, u16 id of the next new service, then per
//   service u16 id and its name NUL, in list order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "utils/common/byte_order.h"

namespace varlib_file {

inline constexpr uint16_t kVersionWritten = 0x0302;
inline constexpr uint16_t kVersion2 = 2;
inline constexpr uint16_t kVersion1 = 1;

inline constexpr std::size_t kVersionOffset = 0;
inline constexpr std::size_t kCrcOffset = 2;
inline constexpr std::size_t kHeaderSize = 4;  // version and CRC; the CRC covers the rest

inline constexpr std::size_t kCountOffset = kHeaderSize;
inline constexpr std::size_t kFirstRecordOffset = kCountOffset + 2;
static_assert(kFirstRecordOffset == 6);

inline constexpr std::size_t kNextSize = 4;    // version 0x0302
inline constexpr std::size_t kNextSizeV2 = 2;  // version 2
inline constexpr std::size_t kTypeSize = 1;
inline constexpr std::size_t kAttrSize = 2;
// A record without its name, formatter and value.
inline constexpr std::size_t kRecordFixed = kNextSize + kTypeSize + kAttrSize;
static_assert(kRecordFixed == 7);

inline constexpr std::size_t kServCountOffset = kHeaderSize;
inline constexpr std::size_t kServCounterOffset = kServCountOffset + 2;
inline constexpr std::size_t kServFirstEntry = kServCounterOffset + 2;
inline constexpr std::size_t kServIdSize = 2;
static_assert(kServFirstEntry == 8);

// Writes into a buffer sized beforehand; every put checks the room left.
class Writer {
 public:
  explicit Writer(std::span<uint8_t> buf, std::size_t pos = 0) : buf_(buf), pos_(pos) {}
  bool put8(uint8_t v) {
    if (!room(1)) return false;
    buf_[pos_++] = v;
    return true;
  }
  bool put16(uint16_t v) {
    if (!room(2)) return false;
    zuk::le::write16(buf_, pos_, v);
    pos_ += 2;
    return true;
  }
  bool put32(uint32_t v) {
    if (!room(4)) return false;
    zuk::le::write32(buf_, pos_, v);
    pos_ += 4;
    return true;
  }
  // The text and its NUL.
  bool put_text(std::string_view text) {
    if (!room(text.size() + 1)) return false;
    for (char c : text) buf_[pos_++] = static_cast<uint8_t>(c);
    buf_[pos_++] = 0;
    return true;
  }
  bool skip(std::size_t n) {
    if (!room(n)) return false;
    pos_ += n;
    return true;
  }
  std::size_t pos() const { return pos_; }
  std::span<uint8_t> rest() const { return buf_.subspan(pos_); }

 private:
  bool room(std::size_t n) const { return buf_.size() - pos_ >= n; }
  std::span<uint8_t> buf_;
  std::size_t pos_;
};

// Reads within [pos, end) of a file's bytes; nullopt past the end.
class Reader {
 public:
  Reader(std::span<const uint8_t> buf, std::size_t pos) : buf_(buf), pos_(pos) {}
  std::optional<uint8_t> get8() {
    if (!room(1)) return std::nullopt;
    return buf_[pos_++];
  }
  std::optional<uint16_t> get16() {
    if (!room(2)) return std::nullopt;
    const uint16_t v = zuk::le::read16(buf_, pos_);
    pos_ += 2;
    return v;
  }
  std::optional<uint32_t> get32() {
    if (!room(4)) return std::nullopt;
    const uint32_t v = zuk::le::read32(buf_, pos_);
    pos_ += 4;
    return v;
  }
  // A NUL-terminated text (without its NUL).
  std::optional<std::string_view> get_text() {
    for (std::size_t i = pos_; i < buf_.size(); ++i) {
      if (buf_[i] != 0) continue;
      std::string_view text(reinterpret_cast<const char*>(buf_.data() + pos_), i - pos_);
      pos_ = i + 1;
      return text;
    }
    return std::nullopt;
  }
  std::size_t pos() const { return pos_; }

 private:
  bool room(std::size_t n) const { return pos_ <= buf_.size() && buf_.size() - pos_ >= n; }
  std::span<const uint8_t> buf_;
  std::size_t pos_;
};

}  // namespace varlib_file
