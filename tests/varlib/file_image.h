// A database file built the way the format describes it, independently of
// the store: records with their links, and the header with its CRC.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace varlib_test {

using Bytes = std::vector<uint8_t>;

// CRC-16/XMODEM, bit by bit: the reference for the files' checksum.
inline uint16_t crc_xmodem(const uint8_t* data, std::size_t n) {
  uint16_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= static_cast<uint16_t>(data[i] << 8);
    for (int b = 0; b < 8; ++b) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

class FileImage {
 public:
  void u8(uint8_t v) { b_.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void text(const char* s) { b_.insert(b_.end(), s, s + std::strlen(s) + 1); }
  void raw(std::initializer_list<uint8_t> bytes) { b_.insert(b_.end(), bytes); }
  // A record with a 4-byte (or 2-byte) link patched to the next record.
  void record(uint8_t type, uint16_t attr, const char* name, const char* fmt, const Bytes& value, bool last,
              int link_size = 4) {
    const std::size_t at = b_.size();
    for (int i = 0; i < link_size; ++i) u8(0);
    u8(type);
    u16(attr);
    text(name);
    text(fmt);
    b_.insert(b_.end(), value.begin(), value.end());
    const std::size_t next = b_.size() + 4;  // from the start of the file, header included
    if (!last)
      for (int i = 0; i < link_size; ++i) b_[at + i] = static_cast<uint8_t>(next >> (8 * i));
  }
  // Header with a valid CRC over everything after it.
  Bytes file(uint16_t version) const {
    Bytes out;
    out.reserve(4 + b_.size());
    out.insert(out.end(), {static_cast<uint8_t>(version), static_cast<uint8_t>(version >> 8), 0, 0});
    out.insert(out.end(), b_.begin(), b_.end());
    const uint16_t crc = crc_xmodem(out.data() + 4, out.size() - 4);
    out[2] = static_cast<uint8_t>(crc);
    out[3] = static_cast<uint8_t>(crc >> 8);
    return out;
  }

 private:
  Bytes b_;
};

}  // namespace varlib_test
