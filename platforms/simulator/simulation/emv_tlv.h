// The kernel's exchange buffers: TLV buffers read into the selected
// application, and data object lists answered from it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

struct icc_app;

namespace zuk::sim {

// Tags a buffer must carry; each item read marks its tag present.
class RequiredTags {
 public:
  RequiredTags() = default;
  RequiredTags(std::initializer_list<std::uint16_t> tags);
  void mark(std::uint16_t tag);
  bool complete() const;

 private:
  static constexpr std::size_t kMax = 16;
  std::uint16_t tags_[kMax]{};
  bool present_[kMax]{};
  std::size_t count_ = 0;
};

// The caller's length-prefixed buffer as the kernel trusts it: its 16-bit
// big-endian length and as much content as that claims (empty for null).
std::span<const std::uint8_t> caller_buffer(const std::uint8_t* buffer);

// Reads the items of a TLV buffer (length-prefixed, as caller_buffer gives
// it; empty: nothing to read, nothing checked) into `app` and marks them in `required`
// (null: nothing required). 0, AMG_ERR_EMV_TLV_FORMAT, or
// AMG_ERR_ABSENCE_REQ_DATA when a required tag is missing. `state` is the
// kernel's: DF29 lowers the cryptogram asked only while deciding.
std::int16_t read_tlvs(icc_app& app, std::span<const std::uint8_t> tlvs, RequiredTags* required, int state);

// Answers the tags of `dol` from `app` into `out` (its 16-bit length, then
// the items); with `ch` the verification flags DF38 follow unless asked.
// 0, AMG_ERR_INVALID_DATA_OBJECT_LIST or ERR_INSUFFICIENT_OUT_BUFFER.
std::int16_t fill_tags(const icc_app& app, std::span<const std::uint8_t> dol, std::span<std::uint8_t> out, bool ch);

}  // namespace zuk::sim
