// The fuzz entry points' reading of their input: bytes in order, zeros once
// it has run out.
#pragma once

#include <cstddef>
#include <cstdint>

class FuzzBytes {
 public:
  FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Little-endian.
  std::int16_t word() {
    const auto lo = byte();
    return static_cast<std::int16_t>(lo | (byte() << 8));
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};
