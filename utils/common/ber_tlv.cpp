/*
 * Reads and writes the tag and length in front of a BER-TLV value. Reading takes the tag first,
 * then the length after it, and checks each against the data left before using it. The result
 * holds offsets and sizes, not a copy of the value.
 */
#include "utils/common/ber_tlv.h"

std::optional<tlv_tag> tlv_read_tag(std::span<const uint8_t> data) {
  if (data.empty()) return std::nullopt;
  const std::size_t size = tlv_tag_size(data[0]);
  if (data.size() < size) return std::nullopt;
  const auto tag = size == 2 ? static_cast<uint16_t>(data[0] << 8 | data[1]) : uint16_t{data[0]};
  return tlv_tag{tag, size};
}

std::optional<tlv_object> tlv_read(std::span<const uint8_t> data, tlv_length_forms forms) {
  const auto tag = tlv_read_tag(data);
  // At least one length byte must follow the tag.
  if (!tag || data.size() < tag->size + 1) return std::nullopt;
  tlv_object obj;
  obj.tag = tag->tag;
  obj.tag_len = tag->size;
  const auto length = data.subspan(obj.tag_len);
  const uint8_t first = length[0];
  if (first < 0x80) {
    obj.len_len = 1;
    obj.value_len = first;
  } else if (first == 0x81 && length.size() >= 2) {
    obj.len_len = 2;
    obj.value_len = length[1];
  } else if (first == 0x82 && forms == tlv_length_forms::through_82 && length.size() >= 3) {
    obj.len_len = 3;
    obj.value_len = static_cast<std::size_t>(length[1] << 8 | length[2]);
  } else {
    // Also reached for 0x80 and for 0x83 upwards.
    return std::nullopt;
  }
  // The head is known to fit by now, so the subtraction cannot wrap.
  if (data.size() - obj.value_at() < obj.value_len) return std::nullopt;
  return obj;
}

std::size_t tlv_put_tag(uint16_t tag, uint8_t* out) {
  std::size_t n = 0;
  if (tag > 0xFF) out[n++] = static_cast<uint8_t>(tag >> 8);
  out[n++] = static_cast<uint8_t>(tag);
  return n;
}

tlv_head tlv_make_head(uint16_t tag, std::size_t value_len) {
  tlv_head head;
  std::size_t n = tlv_put_tag(tag, head.bytes.data());
  if (value_len > 0xFF) {
    head.bytes[n++] = 0x82;
    head.bytes[n++] = static_cast<uint8_t>(value_len >> 8);
  } else if (value_len > 0x7F) {
    head.bytes[n++] = 0x81;
  }
  // The low byte ends all three forms: length 0x90 gives 81 90, and 0x1234 gives 82 12 34.
  head.bytes[n++] = static_cast<uint8_t>(value_len);
  head.size = n;
  return head;
}
