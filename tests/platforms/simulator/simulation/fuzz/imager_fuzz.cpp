// Fuzz entry point of the imager behind "COM4": the input is a program of
// serial calls (bytes sent, requests, polls, reads of any size into buffers
// of exactly that size, flushes, cancels, reopening) mixed with scans of
// any texts. Any memory error is a failure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platforms/simulator/simulation/api/com.h"
#include "platforms/simulator/simulation/imager.h"
#include "utils/common/module_state.h"

namespace {

// Keeps its own reader because words here are big-endian, unlike those of FuzzBytes.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // The high byte is read in a statement of its own, since two calls in one expression could run
  // in either order. Bytes 01 02 give 258.
  std::uint16_t word() {
    const unsigned high = byte();
    return static_cast<std::uint16_t>((high << 8) | byte());
  }
  // The length is a word modulo 1100, so 0 to 1099 characters, fewer if the input ends first.
  // Bytes 04 4C are 1100 and give an empty text.
  std::string text() {
    const std::size_t n = word() % 1100;
    std::string s;
    for (std::size_t i = 0; i < n && !empty(); ++i) s += static_cast<char>(byte());
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr std::uint32_t kImager = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zuk::reset_all_state();
  std::uint32_t handle = 0;
  comOpen("COM4", &handle);
  Input in(data, size);
  // Needs no cap on the number of calls: each turn takes at least one byte, so the loop ends with
  // the input.
  while (!in.empty()) {
    switch (in.byte() % 10) {
      case 0: {
        const std::string bytes = in.text();
        comSendMsgReq(kImager, static_cast<std::uint16_t>(bytes.size()),
                      reinterpret_cast<const std::uint8_t*>(bytes.data()));
        break;
      }
      case 1:
        comSendByte(kImager, in.byte());
        break;
      case 2:
        comReceiveByteReq(kImager);
        break;
      case 3:
        comResultCheck(kImager, 0);
        break;
      case 4: {
        // The buffer has just the size the call is told, so a write past it can be caught. Size 0
        // goes with a null pointer.
        std::vector<std::uint8_t> out(in.word() % 1100);
        comResultGet(kImager, 2, static_cast<std::uint32_t>(out.size()), out.empty() ? nullptr : out.data());
        break;
      }
      case 5: {
        // Drawn apart from the buffer size, so the call may want more bytes than the buffer holds.
        const std::uint16_t wanted = in.word();
        std::vector<std::uint8_t> out(in.word() % 1100);
        comReceiveMsgWait(kImager, wanted, nullptr, 100, static_cast<std::uint32_t>(out.size()),
                          out.empty() ? nullptr : out.data());
        break;
      }
      case 6: {
        // Three separate statements fix the order in which the texts are read. Each reaches the
        // scan only up to its first zero byte.
        const std::string hhp = in.text();
        const std::string aim = in.text();
        const std::string value = in.text();
        imager_scan(hhp.c_str(), aim.c_str(), value.c_str());
        break;
      }
      case 7:
        comReceptionFlush(kImager);
        break;
      case 8:
        comCancel(kImager, 0x40);
        break;
      default:
        // Later calls in the same input then meet a port that has been closed and opened again.
        comClose(kImager);
        comOpen("COM4", &handle);
        break;
    }
  }
  comClose(kImager);
  return 0;
}
