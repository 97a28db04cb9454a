// Fuzz entry point of the printer channels: the input is a program of
// printer calls whose texts, bitmaps, sizes, starts and flags pages decide,
// with the paper taken out and put back between them.
// Every raster line is read whole by the paper, each bitmap lies in a buffer
// of exactly its size, and deferred images are printed at the end: any
// memory error is a failure.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platforms/simulator/gui/glue/sim_windows.h"
#include "platforms/simulator/simulation/api/hmi_op.h"
#include "platforms/simulator/simulation/api/prn.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/matr_std.h"
#include "platforms/simulator/simulation/printer_state.h"
#include "tests/platforms/simulator/simulation/fuzz/fuzz_bytes.h"
#include "tests/utils/tracelog/fuzz_quiet_trace.h"
#include "utils/common/module_state.h"

namespace {

class Input : public FuzzBytes {
 public:
  using FuzzBytes::FuzzBytes;
  std::uint32_t word32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    return v;
  }
  std::vector<std::uint8_t> bytes(std::size_t n) {
    std::vector<std::uint8_t> out(n, 0);
    for (std::size_t i = 0; i < n && !empty(); ++i) out[i] = byte();
    return out;
  }
  std::string text() {
    const std::size_t n = byte() % 64;
    std::string s;
    for (std::size_t i = 0; i < n && !empty(); ++i) s += static_cast<char>(byte());
    return s;
  }
};

// Reads every dot of every line it is handed.
class Paper : public SimWindows {
 public:
  void print_line(unsigned char* line) override {
    for (std::size_t i = 0; i < 48; ++i) ink += line[i] != 0 ? 1u : 0u;
  }
  unsigned ink = 0;
};

constexpr std::array<const char*, 6> kNames{"PRIMARY", "SECONDA", "THIRDLY", "DEFAULT", "SECONDARY", ""};
constexpr std::array<int, 4> kModels{8550, 5100, 6550, 0};

FontInfo printer_font;

void image(Input& in, bool wait) {
  const std::uint32_t handle = in.byte() % 4;
  const std::uint32_t height = in.byte() % 8;
  const std::uint32_t width = (static_cast<std::uint32_t>(in.byte()) << 1 | in.byte() % 2) % 400;
  const auto start = static_cast<std::int32_t>(in.word32());
  const std::uint32_t flag = in.byte();
  std::vector<std::uint8_t> pixels = in.bytes(static_cast<std::size_t>(height) * width);
  const std::uint8_t* data = pixels.empty() ? nullptr : pixels.data();
  if (wait)
    prnImagePrintWait(handle, data, height, width, start, flag);
  else
    prnImagePrint(handle, data, height, width, start, flag);
}

void step(Input& in) {
  switch (in.byte() % 10) {
    case 0: {
      std::uint32_t handle = 0;
      prnOpen(kNames[in.byte() % kNames.size()], &handle, static_cast<std::uint8_t>(in.byte() % 3));
      break;
    }
    case 1:
      prnClose(in.byte() % 4);
      break;
    case 2:
    case 3:
      image(in, in.byte() % 2 != 0);
      break;
    case 4: {
      const std::uint32_t handle = in.byte() % 4;
      const std::string s = in.text();
      if (in.byte() % 2 != 0)
        prnPrintWait(handle, s.c_str());
      else
        prnPrint(handle, s.c_str());
      break;
    }
    case 5: {
      const std::uint32_t handle = in.byte() % 4;
      prnLinefeed(handle, static_cast<std::uint8_t>(in.byte() % 16));
      break;
    }
    case 6: {
      prnControlReq_t req{static_cast<prnControlType_t>(in.byte() % 12), 0};
      prnControlRes_t res{};
      prnControl(kNames[in.byte() % kNames.size()], &req, &res);
      break;
    }
    case 7:
      // The printer font's ratios and spacing, odd ones included.
      printer_font = zuk::sim::matr_std();
      printer_font.printerInfo = PrinterInfo{static_cast<std::int16_t>(in.byte() % 6 - 1),
                                             static_cast<std::int16_t>(in.byte() % 6 - 1),
                                             static_cast<std::int16_t>(in.byte() % 6 - 1)};
      hmiOpDefineFont(6, &printer_font);
      break;
    case 8:
      etl.model = kModels[in.byte() % kModels.size()];
      break;
    default:
      // A deferred channel may hold images when the paper goes.
      zuk::sim::printer_set_paper(!zuk::sim::printer_has_paper());
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zuk::reset_all_state();
  zuk_fuzz::quiet_trace();
  Paper paper;
  sim_set_windows(&paper);
  Input in(data, size);
  etl.model = kModels[in.byte() % kModels.size()];
  for (int op = 0; op < 64 && !in.empty(); ++op) step(in);
  for (std::uint32_t handle = 0; handle < 3; ++handle) prnClose(handle);
  sim_set_windows(nullptr);
  zuk::reset_all_state();
  zuk_fuzz::quiet_trace();
  return 0;
}
