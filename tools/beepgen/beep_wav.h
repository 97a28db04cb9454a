// The simulator's beep sounds, made rather than recorded: one short sine
// tone per pitch and length of the beep tables, as a mono 16-bit PCM wave
// file named "<pitch>-<length>.wav" for "common/sound".
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "utils/common/byte_order.h"

namespace zuk::beepgen {

struct Pitch {
  std::string_view name;
  std::uint32_t hertz;
};
struct Length {
  std::string_view name;
  std::uint32_t millis;
};

// The names are the glue's beep tables' texts, in their row order.
inline constexpr std::array<Pitch, 3> kPitches{{{"low", 600}, {"mid", 1200}, {"high", 2400}}};
inline constexpr std::array<Length, 3> kLengths{{{"click", 15}, {"short", 100}, {"long", 400}}};

inline constexpr std::uint32_t kSampleRate = 22050;
inline constexpr std::uint16_t kBitsPerSample = 16;
inline constexpr std::uint16_t kChannels = 1;
// RIFF tag and size, WAVE tag, the 24-byte format chunk, the data chunk's tag and size.
inline constexpr std::size_t kHeaderSize = 12 + 24 + 8;
static_assert(kHeaderSize == 44);
inline constexpr double kAmplitude = 0.5 * 32767;
// Each end fades over this long, so that the tone starts and stops without a click.
inline constexpr std::uint32_t kFadeMillis = 5;

inline std::string file_name(const Pitch& p, const Length& l) {
  return std::string(p.name) + "-" + std::string(l.name) + ".wav";
}

inline constexpr std::size_t sample_count(const Length& l) {
  return static_cast<std::size_t>(kSampleRate) * l.millis / 1000;
}

// The RIFF header of a PCM wave holding data_bytes of samples.
inline std::array<std::uint8_t, kHeaderSize> wav_header(std::uint32_t data_bytes) {
  std::array<std::uint8_t, kHeaderSize> h{};
  constexpr std::uint16_t block_align = kChannels * kBitsPerSample / 8;
  const auto tag = [&h](std::size_t at, std::string_view four) {
    for (std::size_t i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(four[i]);
  };
  tag(0, "RIFF");
  le::write32(h, 4, static_cast<std::uint32_t>(kHeaderSize - 8) + data_bytes);
  tag(8, "WAVE");
  tag(12, "fmt ");
  le::write32(h, 16, 16);  // the PCM format block's size
  le::write16(h, 20, 1);   // PCM
  le::write16(h, 22, kChannels);
  le::write32(h, 24, kSampleRate);
  le::write32(h, 28, kSampleRate * block_align);
  le::write16(h, 32, block_align);
  le::write16(h, 34, kBitsPerSample);
  tag(36, "data");
  le::write32(h, 40, data_bytes);
  return h;
}

// The whole file of one tone.
inline std::vector<std::uint8_t> beep_wav(const Pitch& p, const Length& l) {
  const std::size_t n = sample_count(l);
  const std::size_t fade = std::min<std::size_t>(kSampleRate * kFadeMillis / 1000, n / 2);
  std::vector<std::uint8_t> out(kHeaderSize + 2 * n);
  const auto header = wav_header(static_cast<std::uint32_t>(2 * n));
  std::copy(header.begin(), header.end(), out.begin());
  const std::span<std::uint8_t> data(out.data() + kHeaderSize, 2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    double gain = 1.0;
    if (fade > 0) gain = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(n - 1 - i) / fade});
    const double phase = 2 * std::numbers::pi * p.hertz * static_cast<double>(i) / kSampleRate;
    const auto sample = static_cast<std::int16_t>(std::lround(kAmplitude * gain * std::sin(phase)));
    le::write16(data, 2 * i, static_cast<std::uint16_t>(sample));
  }
  return out;
}

}  // namespace zuk::beepgen
