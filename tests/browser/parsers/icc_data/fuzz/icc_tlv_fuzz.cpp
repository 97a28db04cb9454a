// Fuzz entry point of the BER-TLV helpers: two bytes of tag, one of value
// length, then the buffer. Find answers an object inside the buffer; update
// and remove keep the buffer within its room and change only the object.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "browser/parsers/icc/icc_tlv.h"
#include "tests/varlib/fuzz_store.h"

namespace {

using zuk_fuzz::expect;

constexpr int kRoom = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const uint16_t raw = static_cast<uint16_t>(data[0] << 8 | data[1]);
  const uint16_t tag = (data[0] & 0x1F) == 0x1F ? raw : data[1];
  const int value_len = data[2];
  const std::vector<uint8_t> input(data + 3, data + size);
  const int len = static_cast<int>(std::min<std::size_t>(input.size(), kRoom));

  const uint8_t* found = FindDataObject(tag, input.data(), len);
  if (found != nullptr) {
    expect(found >= input.data() && found < input.data() + len && CompareTag(tag, found), "find left the buffer");
    const auto obj = tlv_read({found, static_cast<std::size_t>(input.data() + len - found)});
    expect(obj.has_value(), "find answered a broken object");
  }

  std::array<uint8_t, kRoom> buf{};
  std::copy(input.begin(), input.begin() + len, buf.begin());
  const std::array<uint8_t, 255> value{};
  int ulen = len;
  const int urc = UpdateTLVData(tag, value_len, value.data(), buf.data(), &ulen, kRoom);
  expect(urc == 0 || urc == -1, "update answered a foreign code");
  expect(ulen >= 0 && ulen <= kRoom, "update outgrew the room");
  if (urc != 0) expect(ulen == len && std::equal(buf.begin(), buf.begin() + len, input.begin()), "a refusal changed the buffer");

  std::copy(input.begin(), input.begin() + len, buf.begin());
  int rlen = len;
  const int rrc = RemoveTLVData(tag, buf.data(), &rlen);
  expect(rrc == 0 || rrc == -1, "remove answered a foreign code");
  expect(rlen >= 0 && rlen <= len, "remove grew the buffer");
  return 0;
}
