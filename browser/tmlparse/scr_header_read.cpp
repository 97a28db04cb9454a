/*
 * Checks an image's header and derives where a section ends, since the header stores starts but no
 * ends. Readers validate the header first; the end computation itself tests no more than the
 * minimum size.
 */
#include <algorithm>

#include "browser/tmlparse/scr_cursor.h"
#include "browser/tmlparse/scr_header.h"

zuk::Result<scr_header_view> scr_read_header(std::span<const uint8_t> image) {
  if (image.size() < SCR_HEADER_SIZE) return zuk::Error{SCR_ERR_BAD_IMAGE};
  scr_header_view h;
  h.length = zuk::le::read16(image, SCR_HDR_LENGTH);
  const uint8_t type = image[SCR_HDR_TYPE];
  h.screen_props = zuk::le::read16(image, SCR_HDR_SCREEN_PROPS);
  h.kind_props = zuk::le::read16(image, SCR_HDR_KIND_PROPS);
  h.setvars = zuk::le::read16(image, SCR_HDR_SETVARS);
  h.strtemplates = zuk::le::read16(image, SCR_HDR_STRTEMPLATES);
  h.logrecs = zuk::le::read16(image, SCR_HDR_LOGRECS);
  h.body = zuk::le::read16(image, SCR_HDR_BODY);
  if (h.length != image.size() || type >= MAX_VALUE_SCREEN) return zuk::Error{SCR_ERR_BAD_IMAGE};
  for (uint16_t offset : {h.screen_props, h.kind_props, h.setvars, h.strtemplates, h.logrecs, h.body}) {
    // An offset equal to the length passes: it marks an empty section at the very end of the
    // image.
    if (offset != 0 && (offset < SCR_HEADER_SIZE || offset > h.length)) return zuk::Error{SCR_ERR_BAD_IMAGE};
  }
  h.type = static_cast<ScrType>(type);
  return h;
}

std::size_t scr_section_end(std::span<const uint8_t> image, std::size_t field) {
  if (image.size() < SCR_HEADER_SIZE) return 0;
  const uint16_t start = zuk::le::read16(image, field);
  if (start == 0) return 0;
  std::size_t end = zuk::le::read16(image, SCR_HDR_LENGTH);
  for (std::size_t bound : scr_header_bounds) {
    const uint16_t value = zuk::le::read16(image, bound);
    // With start 18, other offsets 40 and 60 and length 90, the end becomes 40. A section that
    // shares the same start is skipped.
    if (value > start) end = std::min<std::size_t>(end, value);
  }
  return std::max<std::size_t>(end, start);
}
