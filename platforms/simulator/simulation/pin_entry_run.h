// One PIN entry on the merchant display's text lines: the prompt, the field
// with its echo, the correction keys and the time-outs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace zuk::sim {

inline constexpr std::size_t kPinDescriptionSize = 66;

// The caller's description, read from its bytes by offset.
struct PinEntryDescription {
  std::uint8_t line_text = 0;
  std::string prompt;  // at most 16 characters
  std::uint8_t line_input = 0;
  std::uint16_t field = 0;  // bit 15 - c: column c
  bool from_right = false;
  std::uint8_t min_keys = 0;
  std::uint8_t max_keys = 0;
  char echo = 0;
  std::uint8_t corrections = 0;
  std::uint8_t first_key_timeout = 0;  // seconds
  std::uint8_t inter_key_timeout = 0;
  char filler = ' ';
  std::array<char, 16> values{};

  static PinEntryDescription read(std::span<const std::uint8_t, kPinDescriptionSize> bytes);
};

// Hands the digits of an accepted entry on; its answer is the entry's status.
using PinFinish = std::function<std::int16_t(std::string_view digits)>;

// Runs the entry to its end within the call, pumping the windows a tick a
// round; `cancel` is read every round. The status: 0 or the finish's answer
// after ENTER, else why it ended.
std::int16_t run_pin_entry(const PinEntryDescription& d, const int& cancel, const PinFinish& finish);

}  // namespace zuk::sim
