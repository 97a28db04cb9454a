// Fuzz entry point of the message service's file "amg.xml": the bytes are
// the file; what it configures for the screen "" (the current screen while
// the store has none) is then described and received until none is left.
#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>

#include "platforms/simulator/gui/amg_handler.h"
#include "platforms/simulator/simulation/api/amg.h"
#include "tests/platforms/simulator/gui/fuzz/amg_trace_off.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  amg_fuzz_trace_off();
  QTemporaryFile file;
  if (!file.open()) return 0;
  if (file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size) ||
      !file.flush())
    return 0;
  AmgHandler handler;
  if (handler.loadConfig(file.fileName())) {
    amgMsg_t msg{};
    for (int taken = 0; taken < 64 && handler.check_queue() == 0; ++taken) {
      static_cast<void>(handler.showReceivedMessage());
      static_cast<void>(handler.receive(AMG_INFINITE, msg.msg, &msg.msgType, &msg.msgLength));
    }
  }
  return 0;
}
