/*
 * Turns the bytes of a screen image back into view structs, one record per call. A tagged reader
 * checks the tag, takes its fields in the order the writers put them, and passes the view through
 * done(). A cursor failure is sticky, so fields are read without checks in between and the outcome
 * is tested at the end. Table rows and cells carry no tag, so the caller must know which comes
 * next. String views point into the image, which must outlive them.
 */
#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_table.h"

namespace {

using zuk::Error;

// Returns ok() rather than the comparison: at the end of the image u8() gives 0, which would match
// the block tag 0. The tag byte is consumed even when it does not match.
bool tag_ok(ScrCursor& c, uint8_t tag) {
  if (c.u8() != tag) c.fail();
  return c.ok();
}

template <std::size_t N>
std::span<const uint8_t, N> fixed(ScrCursor& c) {
  // bytes() gives an empty span on failure, and first<N>() on that would be undefined behaviour,
  // so N zeros are handed out instead; they are static because the span outlives this call.
  static const uint8_t zeros[N] = {};
  const std::span<const uint8_t> bytes = c.bytes(N);
  return c.ok() ? bytes.first<N>() : std::span<const uint8_t, N>(zeros);
}

scr_block_data blockdata(ScrCursor& c) { return scr_blockdata_read(fixed<css_blockdata_size>(c)); }
css_format_packed format(ScrCursor& c) { return scr_format_read(fixed<css_format_size>(c)); }
scr_styled_pair look(ScrCursor& c) { return scr_styled_pair_read(fixed<SCR_STYLED_PAIR_SIZE>(c)); }

scr_background_view background(ScrCursor& c) {
  scr_background_view bg;
  bg.address = c.str();
  bg.repeat = c.u8();
  return bg;
}

// An END must not lie before the fields just read nor past the image.
bool end_ok(const ScrCursor& c, uint16_t end) { return end >= c.pos() && end <= c.image().size(); }

template <typename T>
zuk::Result<T> done(const ScrCursor& c, T&& view) {
  if (!c.ok()) return Error{SCR_ERR_BAD_IMAGE};
  return std::forward<T>(view);
}

}  // namespace

zuk::Result<scr_block_view> scr_read_block(ScrCursor& c) {
  scr_block_view v;
  if (tag_ok(c, SCR_TAG_BLOCK)) {
    v.end = c.u16();
    v.data = blockdata(c);
    v.background = background(c);
    // END equal to the position means no children. For a block at 100 with an empty address the
    // fields take 24 + 1 + 1 bytes, so 126 is the smallest END accepted.
    if (!end_ok(c, v.end)) c.fail();
  }
  return done(c, std::move(v));
}

zuk::Result<scr_image_view> scr_read_image(ScrCursor& c) {
  scr_image_view v;
  if (tag_ok(c, SCR_TAG_IMAGE)) {
    v.data = blockdata(c);
    v.align = c.u8();
    v.valign = c.u8();
    v.src = scr_read_valref_or_empty(c);
    v.alt = scr_read_valref_or_empty(c);
  }
  return done(c, std::move(v));
}

zuk::Result<scr_text_view> scr_read_text(ScrCursor& c) {
  scr_text_view v;
  if (tag_ok(c, SCR_TAG_TEXT)) {
    v.format = format(c);
    v.text = c.str();
  }
  return done(c, std::move(v));
}

zuk::Result<scr_anchor_view> scr_read_anchor(ScrCursor& c) {
  scr_anchor_view v;
  if (tag_ok(c, SCR_TAG_ANCHOR)) {
    v.data = blockdata(c);
    v.end = c.u16();
    v.href = scr_read_valref_or_empty(c);
    if (!end_ok(c, v.end)) c.fail();
  }
  return done(c, std::move(v));
}

zuk::Result<scr_variable_view> scr_read_variable(ScrCursor& c) {
  scr_variable_view v;
  if (tag_ok(c, SCR_TAG_GETVAR)) {
    v.format = format(c);
    v.name = c.str();
    v.value_format = scr_read_valref_or_empty(c);
  }
  return done(c, std::move(v));
}

zuk::Result<scr_baddata_view> scr_read_baddata(ScrCursor& c) {
  scr_baddata_view v;
  if (tag_ok(c, SCR_TAG_BADDATA)) {
    v.end = c.u16();
    v.max = c.u8();
    v.next = scr_read_valref_or_empty(c);
    v.timeout = scr_read_valref_or_empty(c);
    if (!end_ok(c, v.end)) c.fail();
  }
  return done(c, std::move(v));
}

zuk::Result<scr_input_view> scr_read_input(ScrCursor& c) {
  scr_input_view v;
  if (tag_ok(c, SCR_TAG_INPUT)) {
    v.end = c.u16();
    v.type = c.u8();
    v.readonly = c.u8();
    v.look = look(c);
    v.rows = c.u8();
    v.cols = c.u8();
    v.name = c.str();
    v.formatter = c.str();
    for (scr_valref_view& value : v.values) value = scr_read_valref_or_empty(c);
    v.alt = c.str();
    // A position still short of END here means that a bad-data record follows.
    if (!end_ok(c, v.end)) c.fail();
  }
  return done(c, std::move(v));
}

zuk::Result<scr_hr_view> scr_read_hr(ScrCursor& c) {
  scr_hr_view v;
  if (tag_ok(c, SCR_TAG_HR)) {
    v.width = c.u16();
    v.height = c.u16();
  }
  return done(c, std::move(v));
}

zuk::Result<scr_button_view> scr_read_button(ScrCursor& c) {
  scr_button_view v;
  if (tag_ok(c, SCR_TAG_BUTTON)) {
    v.type = c.u8();
    v.look = look(c);
    v.caption = c.str();
  }
  return done(c, std::move(v));
}

zuk::Result<scr_logview_view> scr_read_logview(ScrCursor& c) {
  scr_logview_view v;
  if (tag_ok(c, SCR_TAG_LOG)) {
    v.order = c.u8();
    v.name = c.str();
    v.layout = c.str();
  }
  return done(c, std::move(v));
}

zuk::Result<scr_list_view> scr_read_list(ScrCursor& c) {
  scr_list_view v;
  if (tag_ok(c, SCR_TAG_LIST)) {
    v.rows = c.u8();
    v.multiple = c.u8();
    v.look = look(c);
    v.name = c.str();
    v.formatter = c.str();
    v.value = scr_read_valref_or_empty(c);
  }
  return done(c, std::move(v));
}

zuk::Result<scr_pininput_view> scr_read_pininput(ScrCursor& c) {
  scr_pininput_view v;
  if (tag_ok(c, SCR_TAG_PININPUT)) {
    v.type = c.u8();
    v.look = look(c);
  }
  return done(c, std::move(v));
}

zuk::Result<scr_table_view> scr_read_table(ScrCursor& c) {
  scr_table_view v;
  if (tag_ok(c, SCR_TAG_TABLE)) {
    scr_table_head& h = v.head;
    h.end = c.u16();
    h.data_offset = c.u16();
    h.width = c.u16();
    h.height = c.u16();
    h.border_style = c.u8();
    h.border = c.u8();
    h.border_color = c.u8();
    h.rules = c.u8();
    h.spacing = c.u16();
    h.padding = c.u16();
    v.background = background(c);
    // Checked before the loop, because an offset behind the cursor would skip the columns and read
    // the row counts from the wrong bytes.
    if (h.data_offset < c.pos() || !end_ok(c, h.end)) c.fail();
    // The column count is not stored; data_offset gives it at 3 bytes a column. From 60 to 69
    // there are three columns, while 70 lets a fourth run to 72 and fail. A failed read does not
    // move the position, so without ok() the loop might never end.
    while (c.ok() && c.pos() < h.data_offset) {
      scr_table_column_view col;
      col.span = c.u8();
      col.width = c.u16();
      if (c.pos() > h.data_offset) c.fail();
      v.columns.push_back(col);
    }
    v.head_rows = c.u16();
    v.foot_rows = c.u16();
    v.body_rows = c.u16();
    // The six bytes of row counts came after the END check above, so END is compared again.
    if (c.pos() > h.end) c.fail();
  }
  return done(c, std::move(v));
}

// The cursor must stand on the row's END, as there is no tag to catch a wrong position; only the
// range of END is checked.
zuk::Result<scr_table_row_view> scr_read_table_row(ScrCursor& c) {
  scr_table_row_view v;
  v.end = c.u16();
  v.halign = c.u8();
  v.valign = c.u8();
  if (!end_ok(c, v.end)) c.fail();
  return done(c, std::move(v));
}

zuk::Result<scr_table_cell_view> scr_read_table_cell(ScrCursor& c) {
  scr_table_cell_view v;
  v.end = c.u16();
  v.width = c.u16();
  v.height = c.u16();
  v.rowspan = c.u8();
  v.colspan = c.u8();
  v.halign = c.u8();
  v.valign = c.u8();
  v.background = c.u8();
  v.backgrnd = background(c);
  if (!end_ok(c, v.end)) c.fail();
  return done(c, std::move(v));
}
