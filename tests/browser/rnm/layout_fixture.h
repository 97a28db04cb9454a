// A renderer test on a started display with the generated fonts: the
// renderer's record set for a screen of the display's size, and runs of
// body records read through a loader of their own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "browser/rnm/CLoader.h"
#include "browser/rnm/rnm_global.h"
#include "browser/tmlparse/scr_layout.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "platforms/terminal/hmiopt/hmi_text.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "tests/platforms/terminal/hmi_fixture.h"
#include "utils/common/byte_order.h"

// Body records written byte by byte; offsets are within the run.
class BodyRecords {
 public:
  // A block record; END is filled by end().
  BodyRecords& block(uint8_t colour = 0, std::vector<uint16_t> frame = std::vector<uint16_t>(8, 0),
                     uint16_t width = 0xFFFF, uint16_t height = 0xFFFF) {
    u8(SCR_TAG_BLOCK);
    ends_.push_back(b_.size());
    u16(0).u8(colour);
    for (uint16_t v : frame) u16(v);
    u16(width).u16(height);
    return str("").u8(0);
  }
  BodyRecords& end() {
    zuk::le::write16(b_, ends_.back(), static_cast<uint16_t>(b_.size()));
    ends_.pop_back();
    return *this;
  }
  // Packed format: colours, font byte, alignment byte, indent, box size.
  BodyRecords& format(uint8_t fg, uint8_t bg, uint8_t font = 0, uint8_t align = 3 << 3, uint8_t indent = 0,
                      uint16_t w = 0xFFFF, uint16_t h = 0xFFFF) {
    return u8(fg).u8(bg).u8(font).u8(align).u8(indent).u16(w).u16(h);
  }
  BodyRecords& text(std::string_view s) {
    u8(SCR_TAG_TEXT);
    return format(1, 255).str(s);
  }
  BodyRecords& hr(uint16_t w, uint16_t h) { return u8(SCR_TAG_HR).u16(w).u16(h); }
  BodyRecords& u8(uint8_t v) {
    b_.push_back(v);
    return *this;
  }
  BodyRecords& u16(uint16_t v) {
    b_.resize(b_.size() + 2);
    zuk::le::write16(b_, b_.size() - 2, v);
    return *this;
  }
  BodyRecords& str(std::string_view s) {
    b_.insert(b_.end(), s.begin(), s.end());
    return u8(0);
  }
  // A u16 END of another container (a table, a row, a cell), filled by end().
  BodyRecords& open_end() {
    ends_.push_back(b_.size());
    return u16(0);
  }
  // Where the next byte goes, for records that point at offsets.
  std::size_t size() const { return b_.size(); }
  BodyRecords& patch16(std::size_t at, uint16_t v) {
    zuk::le::write16(b_, at, v);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return b_; }

 private:
  std::vector<uint8_t> b_;
  std::vector<std::size_t> ends_;
};

class LayoutTest : public HmiWrapperTest {
 protected:
  void SetUp() override {
    HmiWrapperTest::SetUp();
    install_fonts();
    start(model(), false);
    rnm_glob->reset();
    rnm_glob->scr_width = 240;
    rnm_glob->scr_height = 240;
    rnm_glob->scrtype = DISPLAY_SCREEN;
    rnm_glob->c_mode = COLOR_SCR;
    saved_caps_ = terminal_info.capabilities;
  }
  void TearDown() override {
    terminal_info.capabilities = saved_caps_;
    rnm_glob->reset();
    HmiWrapperTest::TearDown();
  }

  // The terminal model whose display is started.
  virtual int model() const { return 8550; }

  // The loader of the renderer reads `records` (kept until the next call).
  zuk::rnm::CLoader& read(const BodyRecords& records) {
    body_ = records.bytes();
    rnm_glob->loader = zuk::rnm::CLoader::ctor2();
    EXPECT_EQ(0, rnm_glob->loader->add_buffer(body_.data(), body_.size()));
    return *rnm_glob->loader;
  }

  // The width of `text` in the current font.
  static int text_width(std::string_view text) {
    HmiTE te{};
    EXPECT_LE(0, HmiCanvTE(text.data(), static_cast<int16_t>(text.size()), &te, 0));
    return te.w;
  }

 private:
  std::vector<uint8_t> body_;
  uint32_t saved_caps_ = 0;
};
