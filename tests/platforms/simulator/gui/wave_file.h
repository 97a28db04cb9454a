// A short, valid PCM wave file of silence, for the beep tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

inline void write_wave(const std::filesystem::path& file) {
  constexpr std::uint32_t kSamples = 800;  // 0.1 s at 8 kHz
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&out](std::uint16_t v) {
    out.put(static_cast<char>(v));
    out.put(static_cast<char>(v >> 8));
  };
  out << "RIFF";
  u32(36 + kSamples * 2);
  out << "WAVEfmt ";
  u32(16);
  u16(1);      // PCM
  u16(1);      // mono
  u32(8000);   // samples per second
  u32(16000);  // bytes per second
  u16(2);      // block size
  u16(16);     // bits per sample
  out << "data";
  u32(kSamples * 2);
  for (std::uint32_t i = 0; i < kSamples; ++i) u16(0);
}
