// Fuzz entry point of the message service's file "amg.xml": the bytes are
// the file; what it configures for the screen "" (the current screen while
// the store has none) is then described and received until none is left.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platforms/simulator/gui/amg_handler.h"
#include "platforms/simulator/simulation/api/amg.h"
#include "tests/platforms/simulator/gui/fuzz/amg_trace_off.h"

namespace {

const std::string& scratch_file() {
  static const std::string path = "/tmp/fuzz_amg_config_" + std::to_string(::getpid()) + ".xml";
  return path;
}

bool write_scratch(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(scratch_file().c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  amg_fuzz_trace_off();
  if (!write_scratch(data, size)) return 0;
  AmgHandler handler;
  if (handler.loadConfig(QString::fromStdString(scratch_file()))) {
    amgMsg_t msg{};
    for (int taken = 0; taken < 64 && handler.check_queue() == 0; ++taken) {
      static_cast<void>(handler.showReceivedMessage());
      static_cast<void>(handler.receive(AMG_INFINITE, msg.msg, &msg.msgType, &msg.msgLength));
    }
  }
  std::remove(scratch_file().c_str());
  return 0;
}
