// BER-TLV data objects as EMV exchanges them: tags of one or two bytes,
// lengths in one byte or the 0x81 form and, where the reader allows it, the
// 0x82 form. The one reader and head writer of the tree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The length forms a reader accepts beyond the one-byte form.
enum class tlv_length_forms : uint8_t {
  through_81,  // 0x81 and one byte (the kernel's buffers)
  through_82,  // also 0x82 and two bytes, big-endian (the card's answers)
};

// One object read from a buffer: its tag and the offsets of its parts.
struct tlv_object {
  uint16_t tag = 0;
  std::size_t tag_len = 0;    // 1 or 2
  std::size_t len_len = 0;    // 1, 2 (0x81) or 3 (0x82)
  std::size_t value_len = 0;  // within the data
  std::size_t value_at() const { return tag_len + len_len; }
  std::size_t size() const { return value_at() + value_len; }
};

// The size of a tag whose first byte is `first`: 2 when its low five bits are
// all ones, else 1.
constexpr std::size_t tlv_tag_size(uint8_t first) { return (first & 0x1F) == 0x1F ? 2 : 1; }

// A tag and its size.
struct tlv_tag {
  uint16_t tag = 0;
  std::size_t size = 0;
};
// The tag at the start of `data`, high byte first; nullopt when it runs past.
std::optional<tlv_tag> tlv_read_tag(std::span<const uint8_t> data);

// The object at the start of `data`; nullopt when its tag or length runs past
// the data, its length has a form `forms` does not admit, or its value runs
// past.
std::optional<tlv_object> tlv_read(std::span<const uint8_t> data,
                                   tlv_length_forms forms = tlv_length_forms::through_82);

// Writes `tag` as objects carry it: one byte below 0x100, else two, high byte
// first. The count written.
std::size_t tlv_put_tag(uint16_t tag, uint8_t* out);

// The tag and length fields before an object's value.
struct tlv_head {
  std::array<uint8_t, 5> bytes{};
  std::size_t size = 0;
  std::span<const uint8_t> view() const& { return {bytes.data(), size}; }
  std::span<const uint8_t> view() const&& = delete;  // would outlive its bytes
};
// The head of an object of `tag` with `value_len` value bytes: a one-byte
// length below 0x80, 0x81 and one byte up to 0xFF, else 0x82 and two bytes
// (callers keep values within 0xFFFF bytes).
tlv_head tlv_make_head(uint16_t tag, std::size_t value_len);
