// The simulated barcode imager behind "COM4": it answers its command
// protocol and the scans the barcode dialog makes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Window hook: the user scanned a barcode. Only while scanning is enabled and
// no answer waits to be read is it answered, as code identifier, AIM
// identifier and data one after the other; otherwise it is lost.
void imager_scan(const char* hhp_id, const char* aim_id, const char* barcode);

namespace zuk::sim {

// One direction of the line: bytes held and the next to read.
struct ImagerBuffer {
  static constexpr std::size_t kSize = 1024;
  std::array<std::uint8_t, kSize> bytes{};
  std::size_t actual_size = 0;
  std::size_t pos = 0;

  void clear() { actual_size = pos = 0; }
  std::size_t remaining() const { return actual_size - pos; }
  // False when full: the byte is dropped.
  bool append(std::uint8_t byte);
  // Empties the buffer and keeps what fits of each part, in order.
  void assign(std::initializer_list<std::span<const std::uint8_t>> parts);
};

struct ImagerState {
  ImagerBuffer rx;  // sent by the terminal
  ImagerBuffer tx;  // the imager's answer
  bool request = false;
  int request_type = 0;  // 1: a single byte
  std::uint32_t request_time = 0;
  bool result = false;  // an answer is in tx and not read to its end
  bool trigger_on = false;

  void reset() { *this = ImagerState{}; }
  void flush() {
    rx.clear();
    tx.clear();
    result = false;
  }
  // Handles what the terminal sent, while no answer waits and at least a
  // whole command's three bytes are there.
  void process_command();
  // Moves up to out.size() answer bytes into out; the answer counts as
  // read once its end is reached. Returns the count moved.
  std::size_t read(std::span<std::uint8_t> out);
};

ImagerState& imager_state();

}  // namespace zuk::sim
