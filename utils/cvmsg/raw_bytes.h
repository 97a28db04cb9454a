// Views of the codecs' C-style (pointer, size) arguments as byte spans; a null
// pointer or a negative size gives an empty span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace cvmsg {

inline std::span<std::uint8_t> writable_bytes(void* p, long size) {
  if (p == nullptr || size <= 0) return {};
  return {static_cast<std::uint8_t*>(p), static_cast<std::size_t>(size)};
}

inline std::span<const std::uint8_t> readable_bytes(const void* p, long size) {
  if (p == nullptr || size <= 0) return {};
  return {static_cast<const std::uint8_t*>(p), static_cast<std::size_t>(size)};
}

inline std::span<const std::uint8_t> text_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace cvmsg
