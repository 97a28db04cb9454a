/*
 * Writes and reads the items of message 3.01 and computes its password hash text.
 * iomsg301_mess_add writes one item and iomsg301_mess_parse finds the bounds of one; the header
 * reader calls the latter six times, moving an offset along, and checks each value before using
 * it. Parsed texts are pointers into the message, which must outlive them.
 */
#include "utils/cvmsg/iomsg301.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "utils/common/byte_order.h"
#include "utils/cvmsg/iomsg_password.h"
#include "utils/cvmsg/raw_bytes.h"

namespace {

// One type byte and two length bytes.
constexpr std::size_t kItemHead = 3;

// The value of one item as the writer takes it.
std::span<const std::uint8_t> item_value(unsigned char type, const void* value, std::uint8_t (&number)[4]) {
  switch (type) {
    case IOMSG301_DIRECTION:
    case IOMSG301_PARAM_COUNT:
      return {static_cast<const std::uint8_t*>(value), 1};
    case IOMSG301_RANDOM: {
      // Copies four bytes, so value must point to a full 32-bit number but need not be aligned.
      // The result views the caller's array, which must outlive it.
      std::uint32_t v = 0;
      std::memcpy(&v, value, sizeof v);
      zuk::le::write32(number, 0, v);
      return number;
    }
    default: {
      const char* text = static_cast<const char*>(value);
      // The terminator is part of the value, so "ab" has length 3.
      return {reinterpret_cast<const std::uint8_t*>(text), std::strlen(text) + 1};
    }
  }
}

// True when the value holds a zero byte, so that it reads as a text.
bool is_text(std::span<const std::uint8_t> value) {
  return std::find(value.begin(), value.end(), 0) != value.end();
}

}  // namespace

int iomsg301_hash(const char* psswd, unsigned long rnd, unsigned char* out_buf) {
  if (psswd == nullptr || out_buf == nullptr) return IOMSG_ERR_HASH;
  // The terminator is hashed too.
  const std::span<const std::uint8_t> password(reinterpret_cast<const std::uint8_t*>(psswd), std::strlen(psswd) + 1);
  return cvmsg::password_hash(password, static_cast<std::uint32_t>(rnd),
                              std::span<char, cvmsg::PASSWORD_HASH_SIZE>(reinterpret_cast<char*>(out_buf),
                                                                         cvmsg::PASSWORD_HASH_SIZE));
}

int iomsg301_mess_add(unsigned char type, const void* value, char* buff, int size) {
  const auto out = cvmsg::writable_bytes(buff, size);
  if (value == nullptr || out.size() < kItemHead) return IOMSG_ERR_NO_ROOM;
  std::uint8_t number[4];
  const auto bytes = item_value(type, value, number);
  // The first test keeps the length within its 16-bit field; the second cannot wrap because at
  // least three bytes were checked above. Both come before any write, so a refused item leaves the
  // buffer untouched.
  if (bytes.size() > 0xFFFF || bytes.size() > out.size() - kItemHead) return IOMSG_ERR_NO_ROOM;
  out[0] = type;
  zuk::le::write16(out, 1, static_cast<std::uint16_t>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), out.begin() + kItemHead);
  // For a PARAM "ab" the bytes are 0x36, 3, 0, 'a', 'b', 0 and the result is 6, the distance to
  // where the next item goes.
  return static_cast<int>(kItemHead + bytes.size());
}

int iomsg301_mess_parse(const char* buff, int size, const char** value) {
  const auto in = cvmsg::readable_bytes(buff, size);
  if (value == nullptr || in.size() < kItemHead) return IOMSG_ERR_NO_ROOM;
  const std::size_t len = zuk::le::read16(in, 1);
  // The stored length comes from the message, so it is held against the bytes really present
  // before value is set.
  if (len > in.size() - kItemHead) return IOMSG_ERR_NO_ROOM;
  *value = buff + kItemHead;
  return static_cast<int>(kItemHead + len);
}

int iomsg301_mess_parse_header(const char* buff, int size, iomsg301_header* header) {
  if (header == nullptr) return IOMSG_ERR_NO_ROOM;
  const auto in = cvmsg::readable_bytes(buff, size);
  std::size_t at = 0;
  std::span<const std::uint8_t> value;
  // Reads the next item's value; 0 or a failure code.
  auto next = [&]() {
    // Stops a message that ends between two items before a pointer past its end is formed.
    if (at >= in.size()) return IOMSG_ERR_NO_ROOM;
    const char* start = nullptr;
    const int r = iomsg301_mess_parse(buff + at, static_cast<int>(in.size() - at), &start);
    if (r < 0) return r;
    value = in.subspan(at + kItemHead, static_cast<std::size_t>(r) - kItemHead);
    // Moves past the whole item, so the calls below must follow the order of the items in a
    // request.
    at += static_cast<std::size_t>(r);
    return 0;
  };
  static constexpr std::uint8_t kVersion[] = {'3', '0', '1', 0};
  int r = 0;
  if ((r = next()) < 0) return r;
  // The terminator is compared too, so "301" passes but "3011" does not. The size test keeps equal
  // from reading past a short value.
  if (value.size() < sizeof kVersion || !std::equal(std::begin(kVersion), std::end(kVersion), value.begin()))
    return IOMSG_ERR_VERSION;
  if ((r = next()) < 0) return r;
  if (value.empty() || value[0] == 0) return IOMSG_ERR_BAD_MESSAGE;
  if ((r = next()) < 0) return r;
  if (!is_text(value)) return IOMSG_ERR_NO_ROOM;
  // Stored only after is_text has found a terminator inside the item, so reading it as a C string
  // stays within the message. Fields are filled as the items are read; after a failure some may be
  // set and others not.
  header->service_name = reinterpret_cast<const char*>(value.data());
  if ((r = next()) < 0) return r;
  if (!is_text(value)) return IOMSG_ERR_NO_ROOM;
  header->hash_code = reinterpret_cast<const char*>(value.data());
  if ((r = next()) < 0) return r;
  if (value.size() < 4) return IOMSG_ERR_NO_ROOM;
  header->rnd = zuk::le::read32(value);
  if ((r = next()) < 0) return r;
  if (value.empty()) return IOMSG_ERR_NO_ROOM;
  header->param_num = value[0];
  // Offset of the first PARAM item, where the caller goes on with iomsg301_mess_parse.
  return static_cast<int>(at);
}
