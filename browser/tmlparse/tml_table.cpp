// Tables: columns, head, foot and body rows, and cells that span rows and
// columns without overlapping.
#include <string_view>
#include <vector>

#include "browser/tmlparse/bxml_attr_table.h"
#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_css_copy.h"
#include "browser/tmlparse/scr_out.h"
#include "browser/tmlparse/scr_props.h"
#include "browser/tmlparse/scr_table.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_content.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "browser/tmlparse/tml_log_render.h"

namespace {

// Compiles tables, and the logview element, from bytecode into the screen image. A table's columns
// are read first and fill a grid with their count and alignments; the head, foot and body rows
// then place their cells against that grid, which also remembers the columns that cells from
// earlier rows still cover. Styles pass down from table to section to row to cell. Sizes and
// offsets that depend on later content are reserved or left as slots and filled once that content
// has been written, so the order of the writes matters.
constexpr int kTableLength = BXML_LEN_PLAIN | BXML_LEN_PX | BXML_LEN_PERCENT;
constexpr int kColumnLength = kTableLength | BXML_LEN_SHARE;
// Lies outside the alignment codes 0 to 2, so that 0 (left or top) still counts as given.
constexpr uint8_t kAlignNotGiven = 255;

// A `col`'s or a `tr`'s alignments, kAlignNotGiven where not given.
struct table_align {
  uint8_t h = kAlignNotGiven;
  uint8_t v = kAlignNotGiven;
};

// Rows still covered, per column, by cells of earlier rows of the section.
struct table_grid {
  std::vector<uint32_t> covered;     // rows left for the current row onwards
  std::size_t columns = 0;           // the known columns
  std::vector<table_align> aligns;   // per declared column
};

// The first alignment given, else `fallback`.
uint8_t first_given(uint8_t a, uint8_t b, uint8_t c, uint8_t fallback) {
  for (const uint8_t v : {a, b, c}) {
    if (v != kAlignNotGiven) return v;
  }
  return fallback;
}

constexpr bxml_token_choice kHalign[] = {{attrvalue_left, 0}, {attrvalue_right, 1}, {attrvalue_center, 2}};
constexpr bxml_token_choice kValign[] = {{attrvalue_top, 0}, {attrvalue_bottom, 1}, {attrvalue_middle, 2}};
constexpr bxml_token_choice kRules[] = {
    {attrvalue_none, 0}, {attrvalue_rows, 1}, {attrvalue_cols, 2}, {attrvalue_all, 3}};

// A `col` (or a `colgroup` read as one column record). A column record has
// no room for its alignments: the grid keeps them for the cells below, and
// its names are only checked.
int table_column(tml_parser_state* ps, uint8_t tag, table_grid* grid) {
  uint32_t span = 1;
  uint16_t width = CSS_NOT_SET;
  table_align align;
  bxml_attr rows[] = {
      bxml_attr::number(attr_span, &span, 1, 255), bxml_attr::length(attr_width, &width, kColumnLength),
      bxml_attr::token(attr_align, &align.h, kHalign), bxml_attr::token(attr_valign, &align.v, kValign),
      bxml_attr::text(attr_class, nullptr, 32),    bxml_attr::text(attr_id, nullptr, 32),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  grid->columns += span;
  // Resizing fills only the new entries. With two columns known and a span of 3, entries 2 to 4
  // get this alignment and the first two keep theirs.
  grid->aligns.resize(grid->columns, align);
  return scr_write_table_column(ps, static_cast<uint8_t>(span), width);
}

int table_colgroup(tml_parser_state* ps, table_grid* grid) {
  const uint8_t tag = tml_take_tag(ps);
  // Column count and output position are taken before the group's own record is written, so that
  // the record can be undone if a col turns up.
  const std::size_t before = grid->columns;
  const std::size_t group_at = scr_offset(ps);
  // The group's own attributes count only when it holds no `col`.
  if (const int rc = table_column(ps, tag, grid); rc != 0) return BXML_FAIL(rc);
  if (!tml_has_content(tag)) return 0;
  bool any = false;
  for (;;) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == BXML_ELEM_END) break;
    if (code != element_col) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    if (!any) {
      // The first col discards the group's record: output, count and alignments go back to where
      // they stood before it. A colgroup with a span of 4 that holds two plain col elements thus
      // counts as two columns, not six. Later col elements must not rewind again, or they would
      // erase their predecessors.
      ps->buf = ps->buf_start + group_at;
      grid->columns = before;
      grid->aligns.resize(before);
      any = true;
    }
    const uint8_t ctag = tml_take_tag(ps);
    if (tml_has_content(ctag)) return BXML_FAIL(BXML_ERR_SCHEME);
    if (const int rc = table_column(ps, ctag, grid); rc != 0) return BXML_FAIL(rc);
  }
  // get_elem reports the END without moving past it, so the byte is stepped over here.
  ++ps->p;
  return 0;
}

// Whether the style sheet's rules for the cell itself set `prop`: such a
// style counts as the cell's own alignment.
bool cell_style_sets(tml_parser_state* ps, const char* el, const char* cls, const char* id, css_property_type prop) {
  css_style_desc desc;
  css_create_desc(el, cls, id, false, &tml_priv(ps)->css_head, &desc);
  // The mask has one bit per property, at the position given by its css_property_type value.
  return (desc.mask & (1u << prop)) != 0;
}

// A cell without an alignment of its own takes its column's, then its row's
// horizontally and its row's, then its column's vertically; `style` then
// carries the result to the cell's content.
void cell_alignments(tml_parser_state* ps, const char* el, const char* cls, const char* id, table_align own,
                     table_align column, table_align row, css_style* style) {
  css_format& f = style->style;
  // The style sheet is asked only when the attribute is missing, so an align or valign attribute
  // outranks a rule for the cell.
  if (own.h == kAlignNotGiven && cell_style_sets(ps, el, cls, id, CSS_TEXT_ALIGN)) own.h = f.text_align;
  if (own.v == kAlignNotGiven && cell_style_sets(ps, el, cls, id, CSS_VERTICAL_ALIGN)) own.v = f.vertical_align;
  // For a cell that gives nothing, a column of right (1) and a row of center (2) result in 1, as
  // the column goes first. Vertically, a column of top (0) and a row of middle (2) result in 2, as
  // the row goes first. The value already in the style is used only if none of the three is given.
  f.text_align = first_given(own.h, column.h, row.h, f.text_align);
  f.vertical_align = first_given(own.v, row.v, column.v, f.vertical_align);
}

// Finds the cell's place in the grid, then writes its record and content. On return `col` is past
// the cell's last column, ready for the next cell of the row. The cell's own rowspan goes into
// `next_cover` and not into the grid, which table_row updates after the whole row; `covered`
// therefore describes only earlier rows while cells are being placed.
int table_cell(tml_parser_state* ps, const css_style& parent, table_align row_align, int code, table_grid* grid,
               std::size_t* col, std::vector<uint32_t>* next_cover) {
  const uint8_t tag = tml_take_tag(ps);
  table_align own;
  uint32_t colspan = 1;
  uint32_t rowspan = 1;
  const char* cls = nullptr;
  const char* id = nullptr;
  bxml_attr rows[] = {
      bxml_attr::token(attr_align, &own.h, kHalign),
      bxml_attr::token(attr_valign, &own.v, kValign),
      bxml_attr::number(attr_colspan, &colspan, 1, 255),
      bxml_attr::number(attr_rowspan, &rowspan, 1, 255),
      bxml_attr::text(attr_class, &cls, 32),
      bxml_attr::text(attr_id, &id, 32),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // Columns still covered by earlier rows are stepped over.
  while (*col < grid->covered.size() && grid->covered[*col] > 0) ++*col;
  // A cell spanning columns aligns as its first column.
  const table_align column = *col < grid->aligns.size() ? grid->aligns[*col] : table_align{};
  // Every column of the span must be free, not just the first. With column 2 covered from above, a
  // cell that starts at column 0 with a colspan of 3 is refused, while a colspan of 2 fits.
  for (std::size_t c = *col; c < *col + colspan; ++c) {
    // A row may be wider than the declared columns. Both vectors grow together, because table_row
    // walks them with one index.
    if (c >= grid->covered.size()) {
      grid->covered.resize(c + 1, 0);
      next_cover->resize(c + 1, 0);
    }
    if (grid->covered[c] > 0) return BXML_FAIL(BXML_ERR_CELLS_OVERLAP);
    // The current row is not counted: a rowspan of 3 leaves 2 rows to cover below.
    if (rowspan > 1) (*next_cover)[c] = rowspan - 1;
  }
  *col += colspan;
  if (*col > grid->columns) grid->columns = *col;

  const char* el = code == element_th ? "th" : "td";
  css_style style = content_style(ps, parent, el, cls, id);
  cell_alignments(ps, el, cls, id, own, column, row_align, &style);
  scr_table_cell cell;
  cell.width = style.style.width;
  cell.height = style.style.height;
  cell.rowspan = static_cast<uint8_t>(rowspan);
  cell.colspan = static_cast<uint8_t>(colspan);
  // The alignments are taken from the style, where cell_alignments has just put the final ones.
  cell.halign = style.style.text_align;
  cell.valign = style.style.vertical_align;
  cell.background = style.style.bgcolor;
  cell.backgrnd = {style.backgrnd.uri, style.backgrnd.repeat, 0};
  std::size_t end_at = 0;
  if (const int rc = scr_write_table_cell(ps, cell, &end_at, content_keep_colours(ps)); rc != 0) {
    return BXML_FAIL(rc);
  }
  if (tml_has_content(tag)) {
    if (const int rc = content_block_seq(ps, style); rc != 0) return BXML_FAIL(rc);
  }
  // The cell's end is known only after its content, so the slot is filled last, also for a cell
  // without content.
  scr_patch_here(ps, end_at);
  return 0;
}

int table_row(tml_parser_state* ps, const css_style& parent, table_grid* grid) {
  const uint8_t tag = tml_take_tag(ps);
  table_align align;
  const char* cls = nullptr;
  const char* id = nullptr;
  bxml_attr rows[] = {
      bxml_attr::token(attr_align, &align.h, kHalign),
      bxml_attr::token(attr_valign, &align.v, kValign),
      bxml_attr::text(attr_class, &cls, 32),
      bxml_attr::text(attr_id, &id, 32),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  const css_style style = content_style(ps, parent, "tr", cls, id);
  std::size_t end_at = 0;
  // The row's alignments are written as read, kAlignNotGiven included; only the cells get resolved
  // values.
  if (const int rc = scr_write_table_row(ps, align.h, align.v, &end_at); rc != 0) return BXML_FAIL(rc);
  // Starts at the grid's current width, and table_cell widens both if a cell reaches further.
  std::vector<uint32_t> next_cover(grid->covered.size(), 0);
  if (tml_has_content(tag)) {
    std::size_t col = 0;
    for (;;) {
      const int code = get_elem(ps);
      if (code < 0) return BXML_FAIL(code);
      if (code == BXML_ELEM_END) break;
      if (code != element_td && code != element_th) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
      if (const int rc = table_cell(ps, style, align, code, grid, &col, &next_cover); rc != 0) return BXML_FAIL(rc);
    }
    ++ps->p;
  }
  // What this row's cells cover below, and what earlier rows still cover.
  for (std::size_t c = 0; c < grid->covered.size(); ++c) {
    // One row is used up, then the larger of the two counts stays. A cell with a rowspan of 3
    // gives 2 after its own row, 1 after the second and 0 after the third, so the fourth row can
    // use the column again. This also runs for a row without content, which still uses up one
    // covered row.
    const uint32_t left = grid->covered[c] > 0 ? grid->covered[c] - 1 : 0;
    grid->covered[c] = left > next_cover[c] ? left : next_cover[c];
  }
  scr_patch_here(ps, end_at);
  return 0;
}

// A section's rows (`p` on its first child), up to its END.
int table_section_rows(tml_parser_state* ps, const css_style& parent, table_grid* grid) {
  for (;;) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == BXML_ELEM_END) {
      ++ps->p;
      break;
    }
    if (code != element_tr) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    // The row is passed as a callback that holds the grid by reference, so cover left by one run
    // is seen by the next.
    if (const int rc = tml_log_repeat(ps, [&] { return table_row(ps, parent, grid); }); rc != 0) {
      return BXML_FAIL(rc);
    }
  }
  // A rowspan ends with its section: cover that reaches past the last row is dropped, while the
  // width of the grid is kept.
  grid->covered.assign(grid->covered.size(), 0);
  return 0;
}

int table_section(tml_parser_state* ps, const css_style& parent, const char* el, table_grid* grid) {
  const uint8_t tag = tml_take_tag(ps);
  const char* cls = nullptr;
  const char* id = nullptr;
  if (const int rc = content_class_id(ps, tag, &cls, &id); rc != 0) return BXML_FAIL(rc);
  // A section without content adds no rows; its attributes have still been checked.
  if (!tml_has_content(tag)) return 0;
  const css_style style = content_style(ps, parent, el, cls, id);
  return table_section_rows(ps, style, grid);
}

// The has_ flags separate a given value from a default where the value cannot tell: rules is 0
// both for "none" and when missing.
struct table_attrs {
  uint32_t border = 0;
  bool has_rules = false;
  uint8_t rules = 0;
  uint16_t padding = 0, spacing = 0;
  uint16_t width = CSS_NOT_SET, height = CSS_NOT_SET;
  bool has_width = false, has_height = false;
  const char* cls = nullptr;
  const char* id = nullptr;
};

int table_read_attrs(tml_parser_state* ps, uint8_t tag, table_attrs* t) {
  bool width_given = false;
  bxml_attr rows[] = {
      bxml_attr::number(attr_border, &t->border, 0, 255),
      bxml_attr::length(attr_cellpadding, &t->padding, kTableLength),
      bxml_attr::length(attr_cellspacing, &t->spacing, kTableLength),
      bxml_attr::length(attr_width, &t->width, kTableLength).given(&width_given),
      bxml_attr::length(attr_height, &t->height, kTableLength).given(&t->has_height),
      bxml_attr::text(attr_class, &t->cls, 32),
      bxml_attr::text(attr_id, &t->id, 32),
      bxml_attr::token(attr_rules, &t->rules, kRules).given(&t->has_rules),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  // A width of 0 leaves the style's.
  t->has_width = width_given && t->width != 0;
  return 0;
}

}  // namespace

int content_table(tml_parser_state* ps, const css_style& parent) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  table_attrs t;
  if (const int rc = table_read_attrs(ps, tag, &t); rc != 0) return BXML_FAIL(rc);
  const css_style style = content_style(ps, parent, "table", t.cls, t.id);
  scr_table_head head;
  head.border = static_cast<uint8_t>(t.border);
  head.border_style = style.border.style;
  head.border_color = style.border.color;
  // Without a rules attribute the border decides: a border of 1 gives 3 (all), no border gives 0
  // (none). An explicit "none" stays 0 even with a border.
  head.rules = t.has_rules ? t.rules : (t.border > 0 ? 3 : 0);
  head.padding = t.padding;
  head.spacing = t.spacing;
  head.width = t.has_width ? t.width : style.style.width;
  head.height = t.has_height ? t.height : style.style.height;

  // The table's record stands before its content but needs data_offset and end, which come later.
  // Room is reserved here, and write_table_reserved fills it at `head_at` when the table is
  // complete.
  std::size_t head_at = 0;
  if (const int rc = scr_reserve_table(ps, &head_at); rc != 0) return BXML_FAIL(rc);
  const scr_background bg{style.backgrnd.uri, style.backgrnd.repeat, 0};
  if (const int rc = write_background(ps, bg, false); rc != 0) return BXML_FAIL(rc);

  table_grid grid;
  int code = get_elem(ps);
  // Column elements are accepted only ahead of the rows; one that comes later is an unknown
  // element to the loop below.
  while (code == element_col || code == element_colgroup) {
    int rc = 0;
    if (code == element_col) {
      const uint8_t ctag = tml_take_tag(ps);
      rc = tml_has_content(ctag) ? BXML_ERR_SCHEME : table_column(ps, ctag, &grid);
    } else {
      rc = table_colgroup(ps, &grid);
    }
    if (rc != 0) return BXML_FAIL(rc);
    code = get_elem(ps);
  }
  if (code < 0) return BXML_FAIL(code);
  // The grid can be sized only now that all columns have been read.
  grid.covered.assign(grid.columns, 0);

  std::size_t data_at = 0;
  if (const int rc = scr_write_table_data(ps, &data_at); rc != 0) return BXML_FAIL(rc);
  head.data_offset = static_cast<uint16_t>(data_at);
  // 0 nothing yet, 1 after the head, 2 after the foot, 3 in the body.
  int stage = 0;
  // The first pass uses the element that ended the column loop, so nothing may be read in between.
  for (; code != BXML_ELEM_END; code = get_elem(ps)) {
    if (code < 0) return BXML_FAIL(code);
    int rc = 0;
    if (code == element_thead) {
      // A head must come before everything else. A foot may open the table or follow the head, but
      // a second foot, or one after body rows, is refused.
      if (stage != 0) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
      scr_patch_here(ps, data_at + SCR_TABLE_HEAD_ROWS);
      rc = table_section(ps, style, "thead", &grid);
      stage = 1;
    } else if (code == element_tfoot) {
      if (stage > 1) return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
      scr_patch_here(ps, data_at + SCR_TABLE_FOOT_ROWS);
      rc = table_section(ps, style, "tfoot", &grid);
      stage = 2;
    } else if (code == element_tbody || code == element_tr) {
      // Only the first body element sets the offset, so several tbody elements and loose rows form
      // one run of body rows.
      if (stage != 3) scr_patch_here(ps, data_at + SCR_TABLE_BODY_ROWS);
      stage = 3;
      if (code == element_tbody) {
        rc = table_section(ps, style, "tbody", &grid);
      } else {
        rc = tml_log_repeat(ps, [&] { return table_row(ps, style, &grid); });
      }
    } else {
      return BXML_FAIL(BXML_ERR_UNKNOWN_ELEMENT);
    }
    if (rc != 0) return BXML_FAIL(rc);
  }
  ++ps->p;
  // Taken after the last row has been written, so that the end covers the whole content.
  head.end = static_cast<uint16_t>(scr_offset(ps));
  write_table_reserved(ps, head_at, head, content_keep_colours(ps));
  // While this flag is set, content_text drops the leading white space of the next text outside
  // `pre`.
  tml_priv(ps)->flags |= TML_FLAG_LINE_START;
  return 0;
}

// Refuses a tag without attributes at once, since name and layout are both required, and a tag
// with content, since the record holds only the order and these two texts.
int content_logview(tml_parser_state* ps) {
  const uint8_t tag = tml_take_tag(ps);
  if (!tml_has_attrs(tag) || tml_has_content(tag)) return BXML_FAIL(BXML_ERR_SCHEME);
  const char* name = nullptr;
  const char* layout = nullptr;
  uint8_t order = 0;
  // "normal" leaves the order that an earlier `type` gave.
  auto log_order = [&order](tml_parser_state*, const char* type) {
    // The comparison is exact, so "Reverse" is refused as a bad attribute value.
    if (std::string_view(type) == "reverse") {
      order = 1;
      return 0;
    }
    return std::string_view(type) == "normal" ? 0 : BXML_ERR_ATTR_VALUE;
  };
  bxml_attr rows[] = {
      bxml_attr::text(attr_name, &name).required(),
      bxml_attr::text(attr_layout, &layout).required(),
      bxml_attr::text(attr_type).check(log_order),
  };
  if (const int rc = bxml_read_attrs(ps, tag, rows); rc != 0) return BXML_FAIL(rc);
  if (const int rc = scr_write_logview(ps, order, name, layout); rc != 0) return BXML_FAIL(rc);
  tml_priv(ps)->flags |= TML_FLAG_LINE_START;
  return 0;
}
