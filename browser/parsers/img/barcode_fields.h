// A scanned barcode as the imager gives it: code id, AIM symbology
// identifier ("]" and a letter), modifier, then the data.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int IMG_ERR_INVALID_OUTPUT = -33603;
inline constexpr int IMG_ERR_VAR_WRITE = -33606;
inline constexpr int IMG_ERR_OUT_SIZE = -33652;
inline constexpr int IMG_ERR_OUT_FORMAT = -33653;

struct barcode_fields {
  std::string_view code_id;
  std::string_view aim_id;
  std::string_view aim_modifier;
  std::string_view data;  // up to the end of the bytes, or a zero byte in them
};

// 0 with the fields (views into `received`), -33652 for 3 bytes or fewer,
// -33653 when the identifier does not start with "]".
int barcode_split(std::span<const std::uint8_t> received, barcode_fields* out);
