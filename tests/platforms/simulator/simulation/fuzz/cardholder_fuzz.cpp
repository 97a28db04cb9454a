// Fuzz entry point of the cardholder entries: the first byte picks the PIN
// entry (a 66-byte description from the page's settings, then the keys
// pressed one a tick) or the signature board (its box and limits, then a
// program of touches and board calls). Any memory error is a failure.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/api/ssa.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "tests/platforms/simulator/simulation/fake_event_pump.h"
#include "tests/platforms/simulator/simulation/fuzz/fuzz_bytes.h"
#include "tests/utils/tracelog/fuzz_quiet_trace.h"
#include "utils/common/module_state.h"

namespace {

using Input = FuzzBytes;

void start_terminal() {
  zuk::reset_all_state();
  zuk_fuzz::quiet_trace();
  etl.model = 8550;
  if (init_hmi() != 0) std::abort();
}

// Runs one entry; its status, or 1 when no result came.
int pin_entry(Input& in) {
  ssaSecDispKbdInput_t config{};
  std::array<std::uint8_t, sizeof config> bytes{};
  for (auto& b : bytes) b = in.byte();
  std::memcpy(&config, bytes.data(), bytes.size());
  const bool offline = in.byte() & 1;
  std::vector<std::uint8_t> keys;
  while (!in.empty()) keys.push_back(in.byte());

  FakeEventPump pump;
  std::uint32_t handle = 9;
  if (ssaSecOpen(0, &handle) != 0) std::abort();
  // A key a tick; when they run out the entry is cancelled, as a shut-down
  // would, so that an entry without time-outs ends.
  pump.during_wait = [&keys](int wait) {
    const auto i = static_cast<std::size_t>(wait - 1);
    if (i < keys.size())
      sim_key_pressed(0, keys[i]);
    else
      ssaSecCancel(0);
  };
  psyPid_t pid = 0;
  const std::int16_t rc = offline ? ssaSecEmvl2PinOfflineReq(0, SSA_OFFLINE_PIN_PREFIX, &pid, &config)
                                  : ssaSecPinEntryDukptDESReq(0, 3, 0, 0, nullptr, &config);
  std::array<std::uint8_t, sizeof(SSA_Result_t)> result{};
  int status = 1;
  if (rc == RET_RUNNING && ssaSecResultCheck(0) == 0 && ssaSecResultGet(0, result.size(), result.data()) == 0)
    status = static_cast<std::int16_t>(result[0] | result[1] << 8);
  ssaSecClose(0);
  return status;
}

void drawing_board(Input& in) {
  std::uint32_t h = 9;
  if (hmiOpen("DEFAULT", &h) != 0) std::abort();
  hmiTouchDrawBdConfig_t config{};
  config.wndPosition = {static_cast<std::uint32_t>(in.word()), static_cast<std::uint32_t>(in.word()),
                        static_cast<std::uint32_t>(in.word()), static_cast<std::uint32_t>(in.word())};
  config.maxBufSize = in.byte();
  config.captureMode = static_cast<hmiTouchCaptureMode_t>(in.byte() % 3);
  std::uint32_t box = 0;
  (void)hmiDrawingBoardAlloc(h, &config, &box);
  std::vector<std::uint8_t> out(1024);
  std::array<std::uint8_t, 16> result{};
  while (!in.empty()) {
    switch (in.byte() % 9) {
      case 0:
        (void)hmiDrawingBoardReq(h, 0, 0, 0, static_cast<hmiTouchSource_t>(in.byte() % 3));
        break;
      case 1:
        (void)hmiDrawingBoardStop(h, 0);
        break;
      case 2:
        (void)hmiDrawingBoardAbort(h, 0);
        break;
      case 3: {
        std::uint32_t size = 0;
        const std::uint32_t length = static_cast<std::uint32_t>(in.byte()) * 4;
        (void)hmiDrawingBoardRetrieve(h, 0, out.data(), std::min<std::uint32_t>(length, 1024),
                                      HMI_TOUCH_FORMAT_RAW_4, 0, &size);
        break;
      }
      case 4:
        (void)hmiResultGet(h, static_cast<std::uint32_t>(in.byte() % 17), result.data());
        break;
      case 5:
        (void)hmiTouchCoordReq(h);
        break;
      case 6:
        (void)hmiDrawingBoardDealloc(h, 0);
        (void)hmiDrawingBoardAlloc(h, &config, &box);
        break;
      default: {
        const std::int16_t x = in.word();
        const std::int16_t y = in.word();
        sim_touch_scr_event(0, x, y, in.byte() % 3);
        break;
      }
    }
  }
  (void)hmiCancel(h);
}

// The set-up reaches the entry: four digits and ENTER are a PIN.
void prove_setup() {
  std::array<std::uint8_t, 72> known{};
  known[36] = 0xFC;  // columns 2-13
  known[37] = 0x3F;
  known[39] = 4;
  known[40] = 12;
  std::memcpy(known.data() + 67, "1234\x3A", 5);
  start_terminal();
  Input in(known.data(), known.size());
  if (pin_entry(in) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zuk_fuzz::quiet_trace();
  static const bool proven = (prove_setup(), true);
  (void)proven;
  start_terminal();
  Input in(data, size);
  if (in.byte() & 1)
    drawing_board(in);
  else
    (void)pin_entry(in);
  return 0;
}
