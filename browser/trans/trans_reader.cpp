/*
 * Reads a binary document front to back by moving one offset over the input. Each read checks the
 * remaining bytes first and returns false or nothing at a truncated end, so callers must test
 * every result before going on.
 */
#include <algorithm>

#include "browser/trans/trans_tokens.h"

bool TransReader::header() {
  if (in_.size() < sizeof bxml_header || !std::equal(bxml_header, bxml_header + sizeof bxml_header, in_.begin()))
    return false;
  at_ = sizeof bxml_header;
  return true;
}

bool TransReader::skip_switches() {
  while (at_ < in_.size() && in_[at_] == BXML_SWITCH_PAGE) {
    if (at_ + 1 >= in_.size()) return false;
    page_ = in_[at_ + 1];
    at_ += 2;
  }
  return true;
}

std::optional<uint8_t> TransReader::sticky_token() {
  if (!skip_switches() || at_ >= in_.size()) return std::nullopt;
  return in_[at_++];
}

std::optional<uint16_t> TransReader::attribute() {
  if (at_ >= in_.size()) return std::nullopt;
  if (in_[at_] != BXML_SWITCH_PAGE) return in_[at_++];
  if (at_ + 2 >= in_.size()) return std::nullopt;
  // A switch before an attribute covers that attribute alone and leaves page_ as it was: page 1
  // with token 0x86 gives 0x0186.
  const auto token = static_cast<uint16_t>(in_[at_ + 1] * 256 + in_[at_ + 2]);
  at_ += 3;
  return token;
}

std::optional<std::string_view> TransReader::inline_string() {
  if (at_ >= in_.size() || in_[at_] != BXML_STR_I) return std::nullopt;
  const auto begin = in_.begin() + static_cast<std::ptrdiff_t>(at_ + 1);
  const auto zero = std::find(begin, in_.end(), uint8_t{0});
  if (zero == in_.end()) return std::nullopt;
  at_ = static_cast<std::size_t>(zero - in_.begin()) + 1;
  // The view points into the input, without its closing zero, and is valid only while those bytes
  // are.
  return std::string_view(reinterpret_cast<const char*>(&*begin), static_cast<std::size_t>(zero - begin));
}

std::optional<uint8_t> TransReader::peek() const {
  if (at_ >= in_.size()) return std::nullopt;
  return in_[at_];
}
