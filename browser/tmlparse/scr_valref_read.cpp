/*
 * Decodes value references from a compiled image, a type byte and then a payload whose layout that
 * type selects, with one decoder behind the reading, or-empty and sizing calls.
 */
#include "browser/tmlparse/scr_date.h"
#include "browser/tmlparse/scr_valref.h"

zuk::Result<scr_valref_view> scr_read_valref(ScrCursor& c) {
  scr_valref_view v;
  const uint8_t type = c.u8();
  switch (type) {
    case VALREF_INT: v.integer = static_cast<int32_t>(c.u32()); break;
    case VALREF_STRING:
    case VALREF_VARNAME:
    case VALREF_SCRIPT:
    case VALREF_EXP: v.text = c.str(); break;
    case VALREF_OPAQUE: v.bytes = c.bytes(c.u16()); break;
    case VALREF_DATE: {
      const std::span<const uint8_t> date = c.bytes(SCR_DATE_SIZE);
      // first<>() needs at least SCR_DATE_SIZE bytes in the span, so ok() is tested before it.
      if (c.ok()) v.date = scr_date_read(date.first<SCR_DATE_SIZE>());
      break;
    }
    case VALREF_UNSPECIFIED: break;
    default: c.fail();
  }
  if (!c.ok()) return zuk::Error{SCR_ERR_BAD_IMAGE};
  v.type = static_cast<valref_type>(type);
  return v;
}

scr_valref_view scr_read_valref_or_empty(ScrCursor& c) {
  auto v = scr_read_valref(c);
  if (!v) {
    c.fail();
    return {};
  }
  return *v;
}

// 0 means unreadable. An integer reference gives 5: its type byte and four value bytes.
std::size_t scr_valref_size(std::span<const uint8_t> image, std::size_t pos) {
  ScrCursor c(image, pos);
  if (!scr_read_valref(c).ok()) return 0;
  return c.pos() - pos;
}
