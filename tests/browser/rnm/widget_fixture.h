// The form widgets' tests: records of inputs and lists written byte by
// byte, read through a loader as a block reads them, laid out on a line of
// the display's width and drawn into a canvas of their own; string
// variables of the test's scope; the scroll arrows' bitmaps in the image
// storage.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/rnm_errors.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "tests/browser/rnm/picture_fixture.h"
#include "tests/browser/rnm/screen_png.h"
#include "tools/scrlgen/scrl_bitmaps.h"
#include "varlib/varlib.h"
#include "varlib/varlib_access.h"

// Records of a body run; END offsets count from `base`, the run's place in
// its buffer.
class WidgetRecords {
 public:
  explicit WidgetRecords(std::size_t base = 0) : base_(base) {}

  // Ink and paper of the formats and frames (a monochrome screen takes
  // only 0 and 1).
  WidgetRecords& colours(uint8_t ink, uint8_t paper) {
    ink_ = ink;
    paper_ = paper;
    return *this;
  }

  WidgetRecords& u8(uint8_t v) {
    b_.push_back(v);
    return *this;
  }
  WidgetRecords& u16(uint16_t v) {
    b_.resize(b_.size() + 2);
    zuk::le::write16(b_, b_.size() - 2, v);
    return *this;
  }
  WidgetRecords& str(std::string_view s) {
    b_.insert(b_.end(), s.begin(), s.end());
    return u8(0);
  }
  // Packed format: colours, font byte, alignment, indent, box size.
  WidgetRecords& format(uint8_t fg, uint8_t bg, uint16_t w = 0xFFFF, uint16_t h = 0xFFFF) {
    return u8(fg).u8(bg).u8(0).u8(3 << 3).u8(0).u16(w).u16(h);
  }
  WidgetRecords& border(uint8_t width) { return u8(borderSolid).u8(width).u8(ink_); }
  // Null: unspecified; "var:name" a variable; "int:n" an integer; else text.
  WidgetRecords& ref(const char* text) {
    const std::string_view t = text != nullptr ? text : "";
    if (text == nullptr) return u8(VALREF_UNSPECIFIED);
    if (t.starts_with("var:")) return u8(VALREF_VARNAME).str(t.substr(4));
    if (t.starts_with("int:")) {
      const auto v = static_cast<uint16_t>(std::stoi(std::string(t.substr(4))));
      return u8(VALREF_INT).u16(v).u16(0);
    }
    return u8(VALREF_STRING).str(t);
  }
  WidgetRecords& block() {
    u8(SCR_TAG_BLOCK);
    ends_.push_back(b_.size());
    u16(0).u8(paper_);
    for (int i = 0; i < 8; ++i) u16(0);
    u16(0xFFFF).u16(0xFFFF);
    return str("").u8(0);
  }
  WidgetRecords& end() {
    zuk::le::write16(b_, ends_.back(), static_cast<uint16_t>(base_ + b_.size()));
    ends_.pop_back();
    return *this;
  }
  WidgetRecords& text(std::string_view s) {
    u8(SCR_TAG_TEXT);
    return format(ink_, paper_).str(s);
  }
  // An input record: its two specific bytes, value reference and frame.
  WidgetRecords& input(InputType type, const char* var, const char* value, uint8_t b0 = 0, uint8_t b1 = 0,
                       uint8_t frame = 1, int paper = -1) {
    u8(SCR_TAG_INPUT);
    const std::size_t end_at = b_.size();
    u16(0).u8(static_cast<uint8_t>(type)).u8(0);
    const auto bg = static_cast<uint8_t>(paper < 0 ? paper_ : paper);
    format(ink_, bg).border(frame);
    format(ink_, bg).border(static_cast<uint8_t>(frame + 1));
    u8(b0).u8(b1).str(var).str("");
    ref(value);
    for (int i = 0; i < 4; ++i) ref(nullptr);
    str("");
    zuk::le::write16(b_, end_at, static_cast<uint16_t>(base_ + b_.size()));
    return *this;
  }
  // A list control's record; rows below 2 without `multiple` make a
  // drop-down.
  WidgetRecords& list(int8_t rows, uint8_t multiple, const char* var, const char* value, uint8_t frame = 1,
                      uint16_t w = 0xFFFF, uint16_t h = 0xFFFF) {
    u8(SCR_TAG_LIST).u8(static_cast<uint8_t>(rows)).u8(multiple);
    format(ink_, paper_, w, h).border(frame);
    format(ink_, paper_, w, h).border(static_cast<uint8_t>(frame + 1));
    str(var).str("");
    return ref(value);
  }
  const std::vector<uint8_t>& bytes() const { return b_; }
  BodyRecords body() const {
    BodyRecords out;
    for (uint8_t v : b_) out.u8(v);
    return out;
  }

  static constexpr uint8_t kInk = 0;
  // The display's transparent colour: no background of its own.
  static constexpr uint8_t kPaper = 15;

 private:
  std::size_t base_;
  uint8_t ink_ = kInk;
  uint8_t paper_ = kPaper;
  std::vector<uint8_t> b_;
  std::vector<std::size_t> ends_;
};

class WidgetTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    scope = rnm_glob->scope;
    write_arrows();
  }
  void TearDown() override {
    // The widgets go before the window they may be registered with.
    block_.reset();
    win_.reset();
    if (canvas_.bm != nullptr) HmiCanvFree(&canvas_);
    PictureTest::TearDown();
  }

  void write_arrows() {
    std::filesystem::create_directories(root_ / "images");
    for (const auto& bitmap : zuk::scrlgen::kArrowBitmaps) {
      const auto bytes = zuk::scrlgen::arrow_bitmap_file(bitmap);
      write_host(root_ / "images" / std::string(bitmap.name), std::string(bytes.begin(), bytes.end()));
    }
  }

  void declare(const char* name, const char* value) {
    ASSERT_EQ(0, VarlibAddToScope(scope, name, TML_VAR_STRING, value, TML_VAR_STRING, 24, 256, nullptr)) << name;
  }
  void declare_int(const char* name, int32_t value) {
    ASSERT_EQ(0, VarlibAddToScope(scope, name, TML_VAR_INT, &value, TML_VAR_INT, 24, 256, nullptr)) << name;
  }
  std::string var(const char* name) {
    auto v = VarlibReadString(scope, name);
    return v ? std::string(*v) : std::string("<error>");
  }

  // The block of `records` (a block record first), laid out 240 wide.
  std::unique_ptr<zuk::rnm::CBlock> lay_out(const WidgetRecords& records) {
    zuk::rnm::CLoader& loader = read(records.body());
    EXPECT_EQ(LDR_BLOCK, loader.get_next_obj_type());
    auto block = zuk::rnm::CBlock::ctor(nullptr, LDR_UNKNOWN, alignAuto, COLOR_TRANSP);
    if (!block) return nullptr;
    EXPECT_LE(0, block->position(0, 0, 240)) << rnm_glob->err.rnm_errno;
    block->update_global_pos(0, 0);
    return block;
  }

  // A root window over a white canvas of the display's depth.
  zuk::rnm::CDrawWin& window(int16_t h = 120) {
    if (canvas_.bm != nullptr) HmiCanvFree(&canvas_);
    EXPECT_EQ(0, HmiCanvInit(&canvas_, 240, h, 8, 0));
    HmiCanvClear(&canvas_, COLOR_WHITE);
    win_ = zuk::rnm::CDrawWin::ctor(0, 0, 240, h, 1);
    win_->set_canvas(&canvas_, 0);
    return *win_;
  }
  // The canvas as grey levels, for a look at it.
  zuk_test::RgbPicture picture_of_canvas() const {
    zuk_test::RgbPicture p{static_cast<uint32_t>(canvas_.w), static_cast<uint32_t>(canvas_.h), {}};
    for (int yy = 0; yy < canvas_.h; ++yy)
      for (int xx = 0; xx < canvas_.w; ++xx) {
        const uint8_t v = pixel(xx, yy);
        p.rgb.insert(p.rgb.end(), {v, v, v});
      }
    return p;
  }
  uint8_t pixel(int x, int y) const { return canvas_.bm[y * canvas_.w + x]; }
  // The pixels of the rectangle that differ from white.
  int ink(int x0, int y0, int w, int h) const {
    int n = 0;
    for (int yy = y0; yy < y0 + h; ++yy)
      for (int xx = x0; xx < x0 + w; ++xx) n += pixel(xx, yy) != COLOR_WHITE ? 1 : 0;
    return n;
  }

  static focus_param request(focus_type type) {
    focus_param p;
    p.type = type;
    return p;
  }
  static focus_param key(int8_t k) {
    focus_param p;
    p.type = FOCUS_BY_KEY;
    p.param.key = k;
    return p;
  }
  static focus_param touch(int16_t x, int16_t y) {
    focus_param p;
    p.type = FOCUS_BY_COORD;
    p.param.coord = {x, y};
    return p;
  }
  static focus_param move(focus_direction d) {
    focus_param p;
    p.type = FOCUS_BY_DIR;
    p.param.dir.dir = d;
    return p;
  }

  tml_scope* scope = nullptr;
  std::unique_ptr<zuk::rnm::CBlock> block_;
  HmiCanv canvas_{};
  std::unique_ptr<zuk::rnm::CDrawWin> win_;
};
