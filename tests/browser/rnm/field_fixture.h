// Form fields in a block: their records written byte by byte, the block
// read, laid out and drawn on a canvas of the display's size.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CInpBase.h"
#include "browser/rnm/CTargetCanvas.h"
#include "tests/browser/rnm/picture_fixture.h"
#include "varlib/varlib_access.h"

// An input record (text, number, date, password, signature).
struct FieldRec {
  uint8_t type = INP_TEXT;
  uint8_t size = 0;
  const char* var = "v";
  const char* value = nullptr;  // the initial value; null: none
  const char* formatter = "";
  uint8_t border = 1;
  uint8_t focus_border = 1;
  uint16_t width = 0xFFFF;
  uint16_t height = 0xFFFF;
  uint8_t align = 3 << 3;
  uint8_t focus_bg = 255;
};

class FieldTest : public PictureTest {
 protected:
  // The two formats and borders every form record carries.
  static void look(BodyRecords& b, const FieldRec& f) {
    b.format(1, 255, 0, f.align, 0, f.width, f.height).u8(borderSolid).u8(f.border).u8(1);
    b.format(1, f.focus_bg, 0, f.align, 0, f.width, f.height).u8(borderSolid).u8(f.focus_border).u8(1);
  }
  static void input_at(BodyRecords& b, const FieldRec& f, std::size_t end) {
    b.u8(SCR_TAG_INPUT).u16(static_cast<uint16_t>(end)).u8(f.type).u8(0);
    look(b, f);
    b.u8(f.size).u8(0).str(f.var).str(f.formatter);
    put_ref(b, f.value);
    for (int i = 0; i < 4; ++i) put_ref(b, nullptr);
    b.str("");
  }
  static void input(BodyRecords& b, const FieldRec& f) {
    BodyRecords probe;
    input_at(probe, f, 0);
    input_at(b, f, b.bytes().size() + probe.bytes().size());
  }
  static void pin_input(BodyRecords& b, const FieldRec& f, uint8_t first = 11) {
    b.u8(SCR_TAG_PININPUT).u8(first);
    look(b, f);
  }
  static void button(BodyRecords& b, const FieldRec& f, const char* label, uint8_t kind = INP_SUBMIT) {
    b.u8(SCR_TAG_BUTTON).u8(kind);
    look(b, f);
    b.str(label);
  }

  // An anchor around what `children` writes.
  static void anchor(BodyRecords& b, const std::function<void(BodyRecords&)>& children) {
    const auto head = [&](BodyRecords& r, std::size_t end) {
      r.u8(SCR_TAG_ANCHOR).u8(255);
      for (int i = 0; i < 8; ++i) r.u16(0);
      r.u16(0xFFFF).u16(0xFFFF).u16(static_cast<uint16_t>(end));
      put_ref(r, "http://h/next.tml");
    };
    BodyRecords probe;
    head(probe, 0);
    children(probe);
    head(b, b.bytes().size() + probe.bytes().size());
    children(b);
  }

  // A block record to put fields in.
  static BodyRecords open_block() {
    BodyRecords b;
    b.block();
    return b;
  }
  // The block `b` closed, read, given its inputs' initial values and laid
  // out `w` wide; null with the error recorded.
  std::unique_ptr<zuk::rnm::CBlock> block_of(BodyRecords& b, int16_t w = 240) {
    b.end();
    zuk::rnm::CLoader& loader = read(b);
    EXPECT_EQ(LDR_BLOCK, loader.get_next_obj_type());
    auto block = zuk::rnm::CBlock::ctor(nullptr, LDR_UNKNOWN, alignAuto, COLOR_TRANSP);
    if (!block) return block;
    for (zuk::rnm::CInpBase* in : std::vector<zuk::rnm::CInpBase*>(rnm_glob->inputs)) {
      if (in->init_value() < 0) return nullptr;
    }
    if (block->position(0, 0, w) < 0) return nullptr;
    block->update_global_pos(0, 0);
    return block;
  }

  // Draws `block` on a white canvas. 0 or the drawing's code.
  int draw(zuk::rnm::CBlock& block) {
    if (!target_) {
      target_ = zuk::rnm::CTargetCanvas::ctor(240, 240, 0);
      EXPECT_EQ(0, target_->canvas_init());
    }
    target_->clear_canvas();
    return block.draw(COLOR_TRANSP, *target_);
  }
  uint8_t pixel(int x, int y) const { return target_->target.bm[y * 240 + x]; }

  static std::string var(const char* name = "v") {
    auto v = VarlibReadString(rnm_glob->scope, name);
    return v ? std::string(*v) : std::string("<error>");
  }
  static void declare(const char* name, tml_variable_type type, const void* value) {
    ASSERT_EQ(0, VarlibAddToScope(rnm_glob->scope, name, type, value, type, 24, 256, nullptr));
  }

  std::unique_ptr<zuk::rnm::CTargetCanvas> target_;
};
