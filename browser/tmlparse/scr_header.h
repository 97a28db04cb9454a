// Reading an image's header and finding its sections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "browser/tmlparse/scr_layout.h"
#include "utils/common/result.h"

struct scr_header_view {
  uint16_t length = 0;
  ScrType type = EMPTY_SCREEN;
  // Section offsets (0: absent).
  uint16_t screen_props = 0;
  uint16_t kind_props = 0;
  uint16_t setvars = 0;
  uint16_t strtemplates = 0;
  uint16_t logrecs = 0;
  uint16_t body = 0;
};

// The header of `image`; SCR_ERR_BAD_IMAGE when the image is shorter than
// the header, its stored length differs from its size, its type is above 7,
// or a section offset lies inside the header or beyond the end.
zuk::Result<scr_header_view> scr_read_header(std::span<const uint8_t> image);

// The end of the section whose offset is kept at header position `field`
// (SCR_HDR_*): the next larger of the offsets and the length, whatever the
// order in which the sections were written; 0 when the section is absent.
// The image must have passed scr_read_header.
std::size_t scr_section_end(std::span<const uint8_t> image, std::size_t field);
