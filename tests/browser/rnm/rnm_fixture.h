// A renderer test: the renderer's record fresh, posted trace lines recorded,
// the palette's black and white standing in for a started display, and the
// page cache replaced by images the test stores.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "browser/rnm/rnm_global.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/trace_sinks.h"
#include "tests/support/power_cycle.h"
#include "utils/common/byte_order.h"
#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog_state.h"

class RnmTest : public ::testing::Test {
 protected:
  // Static so that the hooks in SetUp reach them without a capture. They outlive a single test,
  // which is why SetUp empties both.
  static inline std::vector<std::string> posted;
  static inline std::map<std::string, std::vector<uint8_t>> images;

  void SetUp() override {
    zuk_test::power_cycle();
    posted.clear();
    images.clear();
    TraceLog& log = tracelog();
    // The log is reset and its platform part set up before the hooks below are assigned, so
    // neither step can replace them; the same order holds for `rnm_glob` further down.
    log.reset();
    tracelog_platform_init();
    log.syslog = [](unsigned long, const char*, const char* message) {
      posted.emplace_back(message);
      return 0;
    };
    log.has_printer = [] { return false; };
    mainTaskID = 0;
    COLOR_BLACK = 1;
    COLOR_WHITE = 0;
    COLOR_TRANSP = 255;
    rnm_glob->reset();
    rnm_glob->getres_cb.is_cached = [](const char* uri, int) { return images.count(uri) != 0 ? 1 : 0; };
    rnm_glob->getres_cb.uri2data = [](const char* uri, uint8_t** data) {
      const auto it = images.find(uri);
      if (it == images.end()) return -1;
      *data = static_cast<uint8_t*>(std::malloc(it->second.size() + 1));
      // The receiver gets its own malloc copy, so `images` keeps its data. The extra byte keeps
      // the request above zero for an empty image and isn't counted in the returned size.
      std::memcpy(*data, it->second.data(), it->second.size());
      return static_cast<int>(it->second.size());
    };
  }

  void TearDown() override {
    rnm_glob->reset();
    tracelog().reset();
    zuk_test::power_cycle();
  }

  // Image data: the 6-byte header, then `pixels`.
  static std::vector<uint8_t> image(int w, int h, int depth, std::vector<uint8_t> pixels, uint8_t version = 0) {
    // Width and height are little-endian 16-bit values: a width of 300 (0x012C) is stored as 2C
    // 01. The number of pixels isn't compared with w x h, so a test can build an image that is too
    // short.
    std::vector<uint8_t> data(6);
    data[0] = version;
    zuk::le::write16(data, 1, static_cast<uint16_t>(w));
    zuk::le::write16(data, 3, static_cast<uint16_t>(h));
    data[5] = static_cast<uint8_t>(depth);
    data.insert(data.end(), pixels.begin(), pixels.end());
    return data;
  }
};

// A canvas freed at the end of the test.
struct TestCanvas : HmiCanv {
  TestCanvas(int cw, int ch, int cdepth) {
    EXPECT_EQ(0, HmiCanvInit(this, static_cast<int16_t>(cw), static_cast<int16_t>(ch),
                             static_cast<int16_t>(cdepth), 0));
  }
  ~TestCanvas() { HmiCanvFree(this); }
  // A copy would run HmiCanvFree a second time for a single HmiCanvInit.
  TestCanvas(const TestCanvas&) = delete;
  TestCanvas& operator=(const TestCanvas&) = delete;
  // One byte a pixel, row after row: with w = 40, pixel (3, 2) is byte 2 * 40 + 3 = 83. The caller
  // keeps x and y in range.
  uint8_t at(int x, int y) const { return bm[y * w + x]; }
};
