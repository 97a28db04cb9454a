/*
 * Turns the logic sections of a screen image into lists of views, and reads getvars and
 * next-screen records at a cursor handed in by the caller. A section reader checks the header,
 * places a cursor at the section's start and follows the NEXT links until one is 0. A failed check
 * abandons the whole result with an error code, so callers get no partial list. The image must
 * outlive the views.
 */
#include "browser/tmlparse/scr_header.h"
#include "browser/tmlparse/scr_logic.h"

namespace {

using zuk::Error;

// A link to the next record of a chain: 0, or forward within the section.
bool link_ok(uint16_t next, std::size_t item_start, std::size_t section_end) {
  // Because next must exceed the start of its own record, a chain is strictly ascending and a
  // corrupt link cannot loop. The section end itself is accepted: a nested setting may link to the
  // end of its condition, while the section walkers reject that position on their next pass.
  return next == 0 || (next > item_start && next <= section_end);
}

// The section that starts at header position `field`, as a cursor and its end.
struct Section {
  std::size_t start = 0;
  std::size_t end = 0;
};

// Validates the header first, because the start is then read straight from the bytes. An absent
// section gives start 0 and end 0.
zuk::Result<Section> section_of(std::span<const uint8_t> image, std::size_t field) {
  auto header = scr_read_header(image);
  if (!header) return Error{header.error()};
  Section s;
  s.start = zuk::le::read16(image, field);
  s.end = scr_section_end(image, field);
  return s;
}

zuk::Result<scr_setvar_view> read_nested(ScrCursor& c, std::size_t end) {
  const std::size_t start = c.pos();
  scr_setvar_view v;
  v.next = c.u16();
  auto bop = scr_read_binop(c);
  if (!bop) return Error{bop.error()};
  v.bop = *bop;
  v.target = c.str();
  if (!c.ok() || c.pos() > end || !link_ok(v.next, start, end)) return Error{SCR_ERR_BAD_IMAGE};
  return v;
}

zuk::Result<scr_setting_view> read_setting(ScrCursor& c, std::size_t section_end) {
  const std::size_t start = c.pos();
  scr_setting_view v;
  v.kind = c.u8();
  v.next = c.u16();
  if (!c.ok() || v.kind > SCR_ITEM_CONDITION || !link_ok(v.next, start, section_end))
    return Error{SCR_ERR_BAD_IMAGE};
  auto bop = scr_read_binop(c);
  if (!bop) return Error{bop.error()};
  v.bop = *bop;
  if (v.kind == SCR_ITEM_SETVAR) {
    v.target = c.str();
    if (!c.ok() || c.pos() > section_end) return Error{SCR_ERR_BAD_IMAGE};
    return v;
  }
  // A condition at 18 with NEXT 60 owns the nested settings up to 60; with NEXT 0 it owns the rest
  // of the section.
  const std::size_t end = v.next != 0 ? v.next : section_end;
  if (!c.ok() || c.pos() > end) return Error{SCR_ERR_BAD_IMAGE};
  while (c.pos() < end) {
    const std::size_t nested_start = c.pos();
    auto nested = read_nested(c, end);
    if (!nested) return Error{nested.error()};
    v.nested.push_back(*nested);
    // The cursor may stop short of end here. That does no harm, as the caller seeks to the
    // condition's own NEXT or stops.
    if (nested->next == 0) break;
    c.seek(nested->next);
    if (c.pos() <= nested_start) return Error{SCR_ERR_BAD_IMAGE};
  }
  return v;
}

}  // namespace

zuk::Result<scr_binop_view> scr_read_binop(ScrCursor& c) {
  scr_binop_view v;
  v.op = c.u8();
  // Tested before the code is judged, so that a truncated record reports a bad image and not a bad
  // operation.
  if (!c.ok()) return Error{SCR_ERR_BAD_IMAGE};
  if (v.op > SCR_OP_MAX) return Error{SCR_ERR_BAD_OPERATION};
  auto lo = scr_read_valref(c);
  if (!lo) return Error{lo.error()};
  auto ro = scr_read_valref(c);
  if (!ro) return Error{ro.error()};
  v.lo = *lo;
  v.ro = *ro;
  v.formatter = c.str();
  if (!c.ok()) return Error{SCR_ERR_BAD_IMAGE};
  return v;
}

zuk::Result<std::vector<scr_setting_view>> scr_read_settings(std::span<const uint8_t> image) {
  auto section = section_of(image, SCR_HDR_SETVARS);
  if (!section) return Error{section.error()};
  std::vector<scr_setting_view> items;
  if (section->start == 0) return items;
  ScrCursor c(image, section->start);
  while (true) {
    // Catches an empty section as well as a link to the section's end: a record was promised, but
    // none can start here.
    if (c.pos() >= section->end) return Error{SCR_ERR_BAD_IMAGE};
    auto item = read_setting(c, section->end);
    if (!item) return Error{item.error()};
    items.push_back(std::move(*item));
    if (items.back().next == 0) return items;
    c.seek(items.back().next);
  }
}

zuk::Result<std::vector<scr_getvar_view>> scr_read_getvars(ScrCursor& c, std::size_t end) {
  std::vector<scr_getvar_view> getvars;
  while (c.pos() < end) {
    scr_getvar_view g;
    g.name = c.str();
    auto format = scr_read_valref(c);
    if (!format) return Error{format.error()};
    g.format = *format;
    // A getvar that straddles end is rejected, so a loop that ran leaves the cursor exactly at
    // end.
    if (c.pos() > end) return Error{SCR_ERR_BAD_IMAGE};
    getvars.push_back(g);
  }
  return getvars;
}

zuk::Result<std::vector<scr_strtemplate_view>> scr_read_strtemplates(std::span<const uint8_t> image) {
  auto section = section_of(image, SCR_HDR_STRTEMPLATES);
  if (!section) return Error{section.error()};
  std::vector<scr_strtemplate_view> items;
  if (section->start == 0) return items;
  ScrCursor c(image, section->start);
  while (true) {
    const std::size_t start = c.pos();
    if (start >= section->end) return Error{SCR_ERR_BAD_IMAGE};
    scr_strtemplate_view t;
    t.next = c.u16();
    t.end = c.u16();
    t.target = c.str();
    t.text = c.str();
    // END may equal the cursor, which means a template without getvars; an END inside the target
    // or text is rejected.
    if (!c.ok() || !link_ok(t.next, start, section->end) || t.end < c.pos() || t.end > section->end)
      return Error{SCR_ERR_BAD_IMAGE};
    auto getvars = scr_read_getvars(c, t.end);
    if (!getvars) return Error{getvars.error()};
    t.getvars = std::move(*getvars);
    items.push_back(std::move(t));
    if (items.back().next == 0) return items;
    c.seek(items.back().next);
  }
}

zuk::Result<std::vector<scr_logrec_view>> scr_read_logrecs(std::span<const uint8_t> image) {
  auto section = section_of(image, SCR_HDR_LOGRECS);
  if (!section) return Error{section.error()};
  std::vector<scr_logrec_view> items;
  if (section->start == 0) return items;
  ScrCursor c(image, section->start);
  while (true) {
    const std::size_t start = c.pos();
    if (start >= section->end) return Error{SCR_ERR_BAD_IMAGE};
    scr_logrec_view r;
    r.next = c.u16();
    r.name = c.str();
    if (!c.ok() || c.pos() > section->end || !link_ok(r.next, start, section->end))
      return Error{SCR_ERR_BAD_IMAGE};
    items.push_back(r);
    if (r.next == 0) return items;
    c.seek(r.next);
  }
}

zuk::Result<scr_nextsc_view> scr_read_nextsc(ScrCursor& c) {
  scr_nextsc_view v;
  auto uri = scr_read_valref(c);
  if (!uri) return Error{uri.error()};
  v.uri = *uri;
  v.end = c.u16();
  // The record's section is not known here, so END is held against the whole image. With END 0 the
  // loop below does not run.
  if (!c.ok() || (v.end != 0 && (v.end < c.pos() || v.end > c.image().size()))) return Error{SCR_ERR_BAD_IMAGE};
  while (c.pos() < v.end) {
    const std::size_t start = c.pos();
    scr_variant_view var;
    var.next = c.u16();
    auto bop = scr_read_binop(c);
    if (!bop) return Error{bop.error()};
    var.bop = *bop;
    var.key = c.u32();
    auto target = scr_read_valref(c);
    if (!target) return Error{target.error()};
    var.uri = *target;
    auto timeout = scr_read_valref(c);
    if (!timeout) return Error{timeout.error()};
    var.timeout = *timeout;
    // Variants are read back to back until END; their NEXT is checked but not followed.
    if (!c.ok() || c.pos() > v.end || !link_ok(var.next, start, v.end)) return Error{SCR_ERR_BAD_IMAGE};
    v.variants.push_back(var);
  }
  return v;
}
