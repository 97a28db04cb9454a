// A valid PCM wave file of silence, 0.1 s long unless told otherwise, for the
// beep tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

inline void write_wave(const std::filesystem::path& file, std::uint32_t milliseconds = 100) {
  const std::uint32_t samples = milliseconds * 8;  // at 8 kHz
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&out](std::uint16_t v) {
    out.put(static_cast<char>(v));
    out.put(static_cast<char>(v >> 8));
  };
  out << "RIFF";
  u32(36 + samples * 2);
  out << "WAVEfmt ";
  u32(16);
  u16(1);      // PCM
  u16(1);      // mono
  u32(8000);   // samples per second
  u32(16000);  // bytes per second
  u16(2);      // block size
  u16(16);     // bits per sample
  out << "data";
  u32(samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i) u16(0);
}
