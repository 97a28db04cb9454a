// A renderer test over a variable store: a current service "svc" with its
// scope, the palette's black and white standing in for a started display,
// and the page cache answering with the images the test stores.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "browser/http/http_cache.h"
#include "browser/rnm/rnm.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "tests/browser/rnm/scr_image_builder.h"
#include "tests/varlib/varlib_fixture.h"

class RnmScreenTest : public VarlibTest {
 protected:
  static constexpr char kUri[] = "http://host/page.tml#s";
  static inline std::map<std::string, std::vector<uint8_t>> images;

  void SetUp() override {
    VarlibTest::SetUp();
    images.clear();
    service_set_current_id("svc");
    scope = scope_of("svc");
    COLOR_BLACK = 1;
    COLOR_WHITE = 0;
    COLOR_TRANSP = 255;
    rnm_glob->reset();
    previous_ = http_set_fetch_hooks({nullptr, [](const char* uri, uint8_t** data) {
                                        const auto it = images.find(uri);
                                        if (it == images.end()) return -32402;
                                        *data = static_cast<uint8_t*>(std::malloc(it->second.size() + 1));
                                        std::memcpy(*data, it->second.data(), it->second.size());
                                        return static_cast<int>(it->second.size());
                                      }});
  }

  void TearDown() override {
    if (cx_ != nullptr) RnmClose(cx_);
    http_set_fetch_hooks(previous_);
    rnm_glob->reset();
    VarlibTest::TearDown();
  }

  // Opens `image` as the screen of kUri; the context is closed at the end.
  rnm_cx* open(std::vector<uint8_t> image) {
    images[kUri] = std::move(image);
    cx_ = RnmInit(kUri);
    return cx_;
  }
  void close() {
    RnmClose(cx_);
    cx_ = nullptr;
  }

  // The trace lines posted by the renderer, joined.
  static std::string rnm_lines() {
    std::string out;
    for (const Posted& p : posted) {
      if (p.module == "RNM") out += p.message + "\n";
    }
    return out;
  }

  tml_scope* scope = nullptr;
  rnm_cx* cx_ = nullptr;

 private:
  http_fetch_hooks previous_;
};
