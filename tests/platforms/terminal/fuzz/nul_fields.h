// Fuzz inputs that carry several texts: the texts one after the other,
// each but the last ended by a NUL byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The first N - 1 texts end at a NUL byte (or the input's end), the last
// takes the rest; texts the input does not reach are empty.
template <std::size_t N>
std::array<std::string_view, N> nul_fields(std::span<const std::uint8_t> input) {
  std::string_view rest(reinterpret_cast<const char*>(input.data()), input.size());
  std::array<std::string_view, N> fields{};
  for (std::size_t i = 0; i + 1 < N && !rest.empty(); ++i) {
    const std::size_t end = rest.find('\0');
    fields[i] = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  fields[N - 1] = rest;
  return fields;
}
