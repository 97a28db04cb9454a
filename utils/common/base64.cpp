/*
 * Converts between bytes and Base64 text with one alphabet string, from which the reverse lookup
 * table is built at compile time. Encoding turns three bytes at a time into four characters and
 * cuts the text to fit the target; decoding shifts six bits per character into an accumulator and
 * emits a byte whenever eight are pending. Sizing for decode only counts characters, so it does
 * not validate the text.
 */
#include "utils/common/base64.h"

#include <algorithm>
#include <array>
#include <climits>

#include "utils/common/char_class.h"

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int kNotInAlphabet = -1;

constexpr std::array<signed char, 256> make_decode_table() {
  std::array<signed char, 256> table{};
  table.fill(kNotInAlphabet);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    // Values 0 to 63 fit signed char beside the -1 marker.
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  }
  return table;
}

constexpr std::array<signed char, 256> kDecode = make_decode_table();

// The cast keeps characters above 0x7F from becoming negative indexes where char is signed.
int sextet(char c) { return kDecode[static_cast<unsigned char>(c)]; }

using zuk::is_space;

}  // namespace

std::size_t base64_encode(std::span<const std::uint8_t> src, std::span<char> trg) {
  if (src.empty() || trg.empty()) return 0;
  const std::size_t full = base64_size(src.size());
  // One place is held back for the terminator; both sizes are at least 1 here, so the subtraction
  // cannot wrap.
  const std::size_t room = std::min(full, trg.size()) - 1;  // characters that fit
  std::size_t out = 0;
  auto put = [&](char c) {
    if (out < room) trg[out++] = c;
  };
  for (std::size_t i = 0; i < src.size() && out < room; i += 3) {
    const std::size_t n = std::min<std::size_t>(3, src.size() - i);
    // Missing bytes count as zero: the single byte 0x41 gives 0x410000, hence "QQ==".
    const std::uint32_t v = (static_cast<std::uint32_t>(src[i]) << 16) |
                            (n > 1 ? static_cast<std::uint32_t>(src[i + 1]) << 8 : 0) |
                            (n > 2 ? static_cast<std::uint32_t>(src[i + 2]) : 0);
    put(kAlphabet[(v >> 18) & 0x3F]);
    put(kAlphabet[(v >> 12) & 0x3F]);
    put(n > 1 ? kAlphabet[(v >> 6) & 0x3F] : '=');
    put(n > 2 ? kAlphabet[v & 0x3F] : '=');
  }
  trg[out] = '\0';
  return out + 1;
}

std::size_t base64_decoded_size(std::string_view b64str) {
  std::size_t symbols = 0;  // alphabet characters, the equals sign counted among them
  std::size_t pads = 0;
  for (char c : b64str) {
    if (c == '=') {
      ++symbols;
      ++pads;
    } else if (sextet(c) != kNotInAlphabet) {
      ++symbols;
    }
  }
  // For "QQ==", (4 + 2) / 4 * 3 is 3, less 2 pads leaves 1 byte.
  const std::size_t groups = (symbols + pads) / 4 * 3;
  // A stray "=" in a malformed text would make the size negative.
  return groups > pads ? groups - pads : 0;
}

int base64_decode(std::string_view b64str, std::span<std::uint8_t> bin) {
  // Capped so that the count fits the int result.
  const std::size_t cap = std::min<std::size_t>(bin.size(), INT_MAX);
  std::size_t written = 0;
  std::uint32_t acc = 0;  // pending bits, low `bits` of them valid
  int bits = 0;
  std::size_t i = 0;
  for (; i < b64str.size() && written < cap; ++i) {
    const char c = b64str[i];
    if (is_space(c)) continue;
    if (c == '=') break;
    const int v = sextet(c);
    if (v == kNotInAlphabet) return -1;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bin[written++] = static_cast<std::uint8_t>(acc >> bits);
      // Drops the bits already emitted, so that acc ends up holding just the leftover ones tested
      // at the end.
      acc &= (1u << bits) - 1;
    }
  }
  // A full target returns before the padding and leftover checks, so the rest of the text goes
  // unexamined.
  if (written == cap) return static_cast<int>(written);
  if (i < b64str.size()) {
    // Padding: one more "=" at most, then only white space.
    ++i;
    while (i < b64str.size() && is_space(b64str[i])) ++i;
    if (i < b64str.size() && b64str[i] == '=') ++i;
    for (; i < b64str.size(); ++i) {
      if (!is_space(b64str[i])) return -1;
    }
  }
  // "QQ==" leaves four zero bits and passes; "QR==" leaves 1 and is refused.
  if (acc != 0) return -1;
  return static_cast<int>(written);
}
