// A byte buffer owned by its holder, as passed between network send and
// receive and the digests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct BufferHolder {
  std::vector<std::uint8_t> buffer;

  std::size_t size() const { return buffer.size(); }
  std::span<std::uint8_t> bytes() { return buffer; }
  std::span<const std::uint8_t> bytes() const { return buffer; }
};

// Releases the buffer; the holder is then empty. Harmless on an empty holder.
void buffer_holder_free(BufferHolder& holder);
