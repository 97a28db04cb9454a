// The printer tests' paper: every raster line the simulation hands to the
// windows, recorded in order, on a model with a printer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platforms/simulator/gui/glue/sim_windows.h"
#include "platforms/simulator/simulation/api/prn.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/optic_fonts.h"
#include "platforms/simulator/simulation/printer_raster.h"
#include "platforms/simulator/simulation/printer_state.h"

namespace zuk_test {

using RasterLine = std::array<std::uint8_t, zuk::sim::kPrinterLineBytes>;

// A line blank but for the given {byte, value} pairs.
inline RasterLine raster_line(std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes = {}) {
  RasterLine line{};
  // Offsets are not bounds-checked, so each must be below kPrinterLineBytes. If an offset is
  // repeated, the later pair wins. {{0, 0xFF}, {1, 0xE2}} sets dots 0-10 and 14.
  for (const auto& [at, value] : bytes) line[at] = value;
  return line;
}

// Registers itself as the windows when built and puts the previous ones back when destroyed, so
// nested rolls must end in reverse order. Copying is deleted because the registered pointer is
// this object's own address.
class PaperRoll : public SimWindows {
 public:
  PaperRoll() : previous_(sim_set_windows(this)) {}
  ~PaperRoll() override { sim_set_windows(previous_); }
  PaperRoll(const PaperRoll&) = delete;
  PaperRoll& operator=(const PaperRoll&) = delete;

  void print_line(unsigned char* line) override {
    // Takes its own copy, as the buffer belongs to the caller. The caller must supply a full
    // raster line, since the length is not passed.
    RasterLine copy{};
    std::copy_n(line, copy.size(), copy.begin());
    lines.push_back(copy);
  }

  std::vector<RasterLine> lines;

 private:
  SimWindows* previous_;
};

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forget();
    etl.model = 8550;
  }
  void TearDown() override { forget(); }
  // Does not touch the recorded lines: a test that calls this midway clears those itself.
  static void forget() {
    zuk::sim::printer_state().reset();
    zuk::sim::optic_fonts().reset();
    etl.reset_display();
  }
  std::uint32_t open(const char* name = "DEFAULT", std::uint8_t type = 0) {
    // Stays 99 if prnOpen fails without writing a handle, because EXPECT_EQ lets the helper carry
    // on and return.
    std::uint32_t handle = 99;
    EXPECT_EQ(prnOpen(name, &handle, type), 0) << name;
    return handle;
  }

  PaperRoll paper;
};

}  // namespace zuk_test
