// Compiled screen images written byte by byte for the renderer's tests:
// the header, sections where the test puts them, and small records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "browser/tmlparse/scr_layout.h"
#include "utils/common/byte_order.h"
#include "varlib/valref_type.h"

class ScrImage {
 public:
  explicit ScrImage(uint8_t type) : b_(SCR_HEADER_SIZE) { b_[SCR_HDR_TYPE] = type; }

  std::size_t here() const { return b_.size(); }
  // The section whose offset is kept at header position `field` starts here.
  ScrImage& section(std::size_t field) {
    zuk::le::write16(b_, field, static_cast<uint16_t>(here()));
    return *this;
  }
  ScrImage& u8(uint8_t v) {
    b_.push_back(v);
    return *this;
  }
  ScrImage& u16(uint16_t v) {
    b_.resize(b_.size() + 2);
    zuk::le::write16(b_, b_.size() - 2, v);
    return *this;
  }
  ScrImage& u32(uint32_t v) {
    b_.resize(b_.size() + 4);
    zuk::le::write32(b_, b_.size() - 4, v);
    return *this;
  }
  ScrImage& bytes(std::size_t n, uint8_t v = 0) {
    b_.insert(b_.end(), n, v);
    return *this;
  }
  ScrImage& str(std::string_view s) {
    b_.insert(b_.end(), s.begin(), s.end());
    return u8(0);
  }
  ScrImage& vr_text(std::string_view s, uint8_t type = VALREF_STRING) { return u8(type).str(s); }
  ScrImage& vr_int(int32_t v) { return u8(VALREF_INT).u32(static_cast<uint32_t>(v)); }
  ScrImage& vr_none() { return u8(VALREF_UNSPECIFIED); }
  // A next-screen record without variants.
  ScrImage& nextsc(std::string_view uri = "") { return vr_text(uri).u16(0); }
  // Screen properties with every value left at its default.
  ScrImage& screen_props() {
    section(SCR_HDR_SCREEN_PROPS).str("").vr_text("menu.tml").vr_text("cancel.tml").vr_int(0).vr_int(7);
    return nextsc("next.tml").nextsc().str("").u8(0).u8(0);
  }
  // A u16 to fill later; its position.
  std::size_t reserve16() {
    u16(0);
    return here() - 2;
  }
  void patch16(std::size_t at, std::size_t v) { zuk::le::write16(b_, at, static_cast<uint16_t>(v)); }
  void patch16_here(std::size_t at) { patch16(at, here()); }
  // A block record's head (tag, END, block data, background); END's position.
  std::size_t block_head() {
    u8(SCR_TAG_BLOCK);
    const std::size_t end = reserve16();
    bytes(css_blockdata_size);
    str("").u8(0);
    return end;
  }

  // The image with its length set.
  std::vector<uint8_t> done() {
    zuk::le::write16(b_, SCR_HDR_LENGTH, static_cast<uint16_t>(b_.size()));
    return b_;
  }

 private:
  std::vector<uint8_t> b_;
};
