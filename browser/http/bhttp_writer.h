// Writing binary HTTP fields into a bounded room: a write past the end is
// dropped and remembered, so callers check once at the end.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "browser/http/http_parser.h"
#include "utils/common/byte_order.h"

namespace zuk::bhttp {

class Writer {
 public:
  explicit Writer(std::span<uint8_t> room) : room_(room) {}

  void byte(uint8_t b) { raw({&b, 1}); }
  void raw(std::span<const uint8_t> bytes) {
    if (overflow_ || bytes.size() > room_.size() - used_) {
      overflow_ = true;
      return;
    }
    if (!bytes.empty()) std::memcpy(room_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  void raw(std::string_view text) { raw({reinterpret_cast<const uint8_t*>(text.data()), text.size()}); }
  // A text value: quoted when its first byte is above 126, then a zero.
  void text(std::string_view value) {
    if (!value.empty() && static_cast<uint8_t>(value[0]) > 126) byte(BHTTP_QUOTE);
    raw(value);
    byte(0);
  }
  void uintvar(uint32_t value) {
    uint8_t buf[HTTP_UINTVAR_MAX];
    const int n = http_parser_encode_uintvar(value, buf);
    raw({buf, static_cast<std::size_t>(n)});
  }
  void u32(uint32_t value) {
    uint8_t buf[4];
    zuk::be::write32(buf, 0, value);
    raw(buf);
  }

  std::size_t size() const { return used_; }
  bool overflow() const { return overflow_; }
  std::span<const uint8_t> written() const { return room_.first(used_); }

 private:
  std::span<uint8_t> room_;
  std::size_t used_ = 0;
  bool overflow_ = false;
};

}  // namespace zuk::bhttp
