// Fuzz entry point of what the message service decodes of a sent message:
// the first byte picks the send by name or by task, the next four are the
// record's msgLength (any value), the rest its message bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platforms/simulator/gui/amg_handler.h"
#include "platforms/simulator/simulation/api/amg.h"
#include "tests/platforms/simulator/gui/fuzz/amg_trace_off.h"

namespace {

// The service, proven once to decode a message it must accept.
void install_service() {
  static AmgHandler handler;
  if (sim_message_service() == &handler) return;
  sim_set_message_service(&handler);
  amgMsg_t known{};
  const std::int32_t n = 42;
  const int end = iomsg_put(known.msg, AMG_MSG_SIZE, 0, "N", IO_VAR_INT, &n);
  known.msgLength = static_cast<std::uint32_t>(end);
  if (end <= 0 || amgSend("APP", &known) != 0) {
    std::fprintf(stderr, "the message service does not decode a known message\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  amg_fuzz_trace_off();
  install_service();
  if (size < 5) return 0;
  auto* msg = static_cast<amgMsg_t*>(std::malloc(sizeof(amgMsg_t)));
  if (msg == nullptr) return 0;
  std::memset(msg, 0, sizeof *msg);
  std::memcpy(&msg->msgLength, data + 1, 4);
  const std::size_t bytes = size - 5 < AMG_MSG_SIZE ? size - 5 : AMG_MSG_SIZE;
  std::memcpy(msg->msg, data + 5, bytes);
  if (data[0] % 2 == 0)
    amgSend("APP", msg);
  else
    amgSendId(static_cast<std::int32_t>(data[0]), msg);
  std::free(msg);
  return 0;
}
