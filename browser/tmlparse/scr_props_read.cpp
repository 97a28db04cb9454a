/*
 * Decodes the screen properties and the properties of each screen kind from an image into view
 * structs. Each public reader finds its section through the header, and those with several fields
 * walk a cursor over them in the order the writers in scr_props_write.cpp append them. Failures
 * mostly collect in the cursor, so fields are read without a test each and the result counts only
 * after the closing check. The value references in the views point into the image, which must
 * outlive them.
 */
#include <algorithm>

#include "browser/tmlparse/scr_header.h"
#include "browser/tmlparse/scr_props.h"

namespace {

using zuk::Error;

// A cursor on the screen-kind properties of an image of `type`, and the
// section's end.
struct KindSection {
  // Offsets from the first byte of the image; the end is exclusive, so a start equal to the end
  // means an empty section.
  std::size_t start = 0;
  std::size_t end = 0;
};

// The screen kinds share one header offset, so the type must match first: the bytes of one kind
// would otherwise be decoded with the layout of another. An offset of 0 means the section is
// absent.
zuk::Result<KindSection> kind_section(std::span<const uint8_t> image, ScrType type) {
  auto header = scr_read_header(image);
  if (!header) return Error{header.error()};
  if (header->type != type || header->kind_props == 0) return Error{SCR_ERR_BAD_IMAGE};
  return KindSection{header->kind_props, scr_section_end(image, SCR_HDR_KIND_PROPS)};
}

// Turns a failed record into a cursor failure, so callers can go on reading and test once. The
// empty view returned then is only a filler until that test.
scr_nextsc_view nextsc(ScrCursor& c) {
  auto v = scr_read_nextsc(c);
  if (!v) {
    c.fail();
    return {};
  }
  return std::move(*v);
}

// The content byte and what follows it, up to the section end.
int read_postvars(ScrCursor& c, std::size_t end, std::vector<scr_getvar_view>* out) {
  // Both callers have taken the content byte already. The list carries no count, so the section
  // end is what closes it.
  auto postvars = scr_read_getvars(c, end);
  if (!postvars) return postvars.error();
  *out = std::move(*postvars);
  return 0;
}

}  // namespace

zuk::Result<scr_screen_props_view> scr_read_screen_props(std::span<const uint8_t> image) {
  auto header = scr_read_header(image);
  if (!header) return Error{header.error()};
  if (header->screen_props == 0) return Error{SCR_ERR_BAD_IMAGE};
  ScrCursor c(image, header->screen_props);
  scr_screen_props_view v;
  (void)c.str();  // the empty string that opens the properties
  v.menu = scr_read_valref_or_empty(c);
  v.cancel = scr_read_valref_or_empty(c);
  v.beep = scr_read_valref_or_empty(c);
  v.timeout = scr_read_valref_or_empty(c);
  v.next = nextsc(c);
  v.error = nextsc(c);
  v.background.address = c.str();
  v.background.repeat = c.u8();
  v.background.attachment = c.u8();
  // The cursor runs over the whole image, so a field that crosses into the next section does not
  // make it fail; comparing the position catches that case.
  if (!c.ok() || c.pos() > scr_section_end(image, SCR_HDR_SCREEN_PROPS)) return Error{SCR_ERR_BAD_IMAGE};
  return v;
}

zuk::Result<scr_form_view> scr_read_form(std::span<const uint8_t> image) {
  auto section = kind_section(image, TFORM_SCREEN);
  if (!section) return Error{section.error()};
  ScrCursor c(image, section->start);
  scr_form_view v;
  v.card_offset = c.u16();
  v.pinentry_offset = c.u16();
  v.prompt_offset = c.u16();
  if (!c.ok()) return Error{SCR_ERR_BAD_IMAGE};
  // A bad-data record sits between the head and the first of the others.
  std::size_t first = section->end;
  // With a head ending at 106, cards at 120 and a prompt block at 150, first becomes 120 and a
  // bad-data record is noted at 106. With cards at 106 there is none. If the three offsets are 0,
  // whatever follows the head counts as bad data.
  for (uint16_t offset : {v.card_offset, v.pinentry_offset, v.prompt_offset}) {
    if (offset == 0) continue;
    if (offset < c.pos() || offset > section->end) return Error{SCR_ERR_BAD_IMAGE};
    first = std::min<std::size_t>(first, offset);
  }
  if (c.pos() < first) v.baddata = c.pos();

  if (v.card_offset != 0) {
    // Cards have no count either. They stop at the prompt block when it lies behind them; a prompt
    // offset of 0 is never greater, so the section end applies.
    const std::size_t end = v.prompt_offset > v.card_offset ? v.prompt_offset : section->end;
    c.seek(v.card_offset);
    while (c.ok() && c.pos() < end) {
      scr_card_view card;
      card.parser = c.str();
      card.params = c.str();
      // A card whose strings cross the limit is still pushed, but the failed cursor ends the loop
      // and the final check discards the view.
      if (c.pos() > end) c.fail();
      v.cards.push_back(card);
    }
  } else if (v.pinentry_offset != 0) {
    c.seek(v.pinentry_offset);
    scr_pinentry_view pin;
    pin.length = c.u8();
    pin.type = c.u8();
    pin.prompt = c.str();
    pin.has_content = c.u8() != 0;
    if (pin.has_content) {
      pin.end = c.u16();
      pin.blocks = c.pos();
      // An END equal to the first block's offset is valid and means no blocks; a smaller one would
      // point back into the record itself.
      if (pin.end < pin.blocks || pin.end > section->end) c.fail();
    }
    v.pinentry = pin;
  }
  if (!c.ok() || c.pos() > section->end) return Error{SCR_ERR_BAD_IMAGE};
  return v;
}

zuk::Result<uint8_t> scr_read_callfunc(std::span<const uint8_t> image) {
  auto section = kind_section(image, CALLFUNC_SCREEN);
  if (!section) return Error{section.error()};
  if (section->end <= section->start) return Error{SCR_ERR_BAD_IMAGE};
  return image[section->start];
}

zuk::Result<scr_submit_view> scr_read_submit(std::span<const uint8_t> image) {
  auto section = kind_section(image, SUBMIT_SCREEN);
  if (!section) return Error{section.error()};
  ScrCursor c(image, section->start);
  scr_submit_view v;
  v.tgt = scr_read_valref_or_empty(c);
  v.desc = scr_read_valref_or_empty(c);
  v.cache = c.u8();
  v.ansexp = c.u8();
  v.econn = nextsc(c);
  // A section that ends right after the connection-error record is accepted and keeps the
  // defaults: posted variables, with an empty list.
  if (c.ok() && c.pos() < section->end) {
    v.content = c.u8();
    if (v.content == SCR_SUBMIT_LOG) {
      v.log_name = c.str();
    } else if (const int rc = read_postvars(c, section->end, &v.postvars)) {
      return Error{rc};
    }
  }
  if (!c.ok() || c.pos() > section->end) return Error{SCR_ERR_BAD_IMAGE};
  return v;
}

zuk::Result<scr_trans_view> scr_read_trans(std::span<const uint8_t> image) {
  auto section = kind_section(image, TRANS_SCREEN);
  if (!section) return Error{section.error()};
  ScrCursor c(image, section->start);
  scr_trans_view v;
  v.command = c.u8();
  switch (v.command) {
    case SCR_TRANS_NEW: v.type = scr_read_valref_or_empty(c); break;
    case SCR_TRANS_SUBMIT:
      v.tgt = scr_read_valref_or_empty(c);
      v.econn = nextsc(c);
      (void)c.u8();  // content byte: always posted variables
      // Leaves the switch so that the check below reports the failure; the variables are not read
      // from a failed cursor.
      if (!c.ok()) break;
      if (const int rc = read_postvars(c, section->end, &v.postvars)) return Error{rc};
      break;
    case SCR_TRANS_CONFIRM: v.status = c.u8(); break;
    case SCR_TRANS_RECORD: break;
    // An unknown command has no known layout, so it is refused instead of being returned with
    // empty fields.
    default: c.fail();
  }
  if (!c.ok() || c.pos() > section->end) return Error{SCR_ERR_BAD_IMAGE};
  return v;
}

zuk::Result<scr_call_view> scr_read_call(std::span<const uint8_t> image) {
  auto section = kind_section(image, CALL_SCREEN);
  if (!section) return Error{section.error()};
  ScrCursor c(image, section->start);
  scr_call_view v;
  v.id = scr_read_valref_or_empty(c);
  v.type = c.u8();
  v.display = c.u8();
  v.password = scr_read_valref_or_empty(c);
  const uint8_t args = c.u8();
  const uint8_t retvals = c.u8();
  // Testing the cursor in each round keeps a wrong count from adding up to 255 empty entries after
  // the data has run out.
  for (unsigned i = 0; c.ok() && i < args; ++i) {
    scr_call_arg_view arg;
    arg.id = c.str();
    arg.value = scr_read_valref_or_empty(c);
    v.args.push_back(arg);
  }
  // Only the counts separate the two lists: with counts 2 and 1, the third entry is the return
  // value.
  for (unsigned i = 0; c.ok() && i < retvals; ++i) {
    scr_call_retval_view ret;
    ret.id = c.str();
    ret.variable = c.str();
    v.retvals.push_back(ret);
  }
  if (!c.ok() || c.pos() > section->end) return Error{SCR_ERR_BAD_IMAGE};
  return v;
}
