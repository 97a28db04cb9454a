// The bytes of a text, as the codecs and digests take them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace common_test {

inline std::span<const std::uint8_t> bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace common_test
