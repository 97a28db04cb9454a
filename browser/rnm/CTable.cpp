// A table's construction from the loader's records, drawing and focus.
#include "browser/rnm/CTable.h"

#include <algorithm>
#include <array>
#include <new>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_utils.h"
#include "browser/tmlparse/scr_table.h"
#include "utils/common/byte_order.h"

namespace zuk::rnm {

namespace {

// Bytes of a table record before its background image; the three section
// offsets close it.
constexpr std::size_t kTableHead = 16;
constexpr std::size_t kSections = 6;

// For callees that report failure by a null or by a code in the global error. If they recorded
// none, RNM_ERR_INIT stands in, so the failure is not returned as 0.
int table_recorded() {
  const int rc = rnm_glob->err.rnm_errno;
  return rc < 0 ? rc : RNM_ERR_INIT;
}

int table_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

// Restores the inside-table flag however the building ends.
class InsideTable {
 public:
  // The old value is saved, not assumed to be 0: after a nested table ends, the outer table's
  // remaining rows must still see the flag set.
  InsideTable() : saved_(rnm_glob->inside_table) { rnm_glob->inside_table = 1; }
  InsideTable(const InsideTable&) = delete;
  InsideTable& operator=(const InsideTable&) = delete;
  ~InsideTable() { rnm_glob->inside_table = saved_; }

 private:
  int8_t saved_;
};

// The rows of one section, with the loader position at which the section starts.
struct Section {
  uint16_t offset = 0;
  drawable_list rows;
};

}  // namespace

CTable::~CTable() {
  header.reset();
  footer.reset();
  rows.clear();
  colinfo.clear();
  bgrnd.reset();
}

std::unique_ptr<CTable> CTable::ctor(CPositioner* npar_posr, HAlign npar_halign) {
  record_last_object(clss);
  auto self = rnm_alloc<CTable>();
  if (!self) return nullptr;
  rnm_global& g = *rnm_glob;
  self->base.num = g.cntr++;
  self->par_posr = npar_posr;
  self->par_halign = npar_halign;
  CLoader* loader = g.loader.get();
  if (loader == nullptr) {
    table_failed(RNM_ERR_RUNTIME);
    return nullptr;
  }
  if (const int rc = self->read_record(*loader); rc < 0) {
    table_failed(rc);
    return nullptr;
  }
  if (const int rc = self->read_rows(*loader); rc < 0) {
    table_failed(rc);
    return nullptr;
  }
  return self;
}

// Takes the record as the bytes from get_bin_data up to loader.p: the fixed head, the background
// image, the column list, and the section offsets that read_rows picks up from the end.
int CTable::read_record(CLoader& loader) {
  const uint8_t* at = loader.get_bin_data();
  if (at == nullptr) return table_recorded();
  const uint8_t* end = loader.p;
  // This check covers every fixed read up to byte 15 and keeps columns_end from falling before the
  // end of the head.
  if (end < at || static_cast<std::size_t>(end - at) < kTableHead + kSections) return RNM_ERR_LOADER;
  const std::span<const uint8_t> rec(at, static_cast<std::size_t>(end - at));
  const rnm_global& g = *rnm_glob;
  width_len = zuk::le::read16(rec, 4);
  height_len = zuk::le::read16(rec, 6);
  base.border.border_style = static_cast<BorderStyle>(static_cast<int8_t>(rec[8]));
  base.border.width = rec[9];
  base.border.color = rec[10];
  base.rules = static_cast<int8_t>(rec[11]);
  const int kind = len_kind(width_len);
  // A width above 100 percent, or wider than the screen in pixels, falls back to the full width.
  if ((kind == kLenPercent && len_number(width_len) > 100) ||
      (kind == kLenPixels && len_number(width_len) > g.scr_width)) {
    width_len = kFullWidth;
  }
  // inside_table still describes the surroundings here, since this table raises the flag later, in
  // read_rows. A percentage height inside another table counts as not given.
  if (g.inside_table != 0 && height_len != kLenNotGiven && len_kind(height_len) == kLenPercent) {
    height_len = kLenNotGiven;
  }
  if (g.scrtype == PRINT_SCREEN) base.border.width = static_cast<uint8_t>(base.border.width * 2);
  const auto scr_w = static_cast<coord>(g.scr_width);
  base.cellspacing = calculate_length_value(scr_w, 0, zuk::le::read16(rec, 12));
  base.cellpadding = calculate_length_value(scr_w, 0, zuk::le::read16(rec, 14));

  const uint8_t* pnt = at + kTableHead;
  const uint8_t* columns_end = end - kSections;
  // The column list is read from where pnt stands after this call, so the image has to be built
  // first.
  bgrnd = CBgrndImage::ctor(0, pnt, columns_end);
  if (!bgrnd) return table_recorded();
  try {
    // Each entry is 3 bytes: a repeat count and a 16-bit width. A count of 3 adds three equal
    // columns, and a count of 0 or below adds none. One or two bytes left over are ignored.
    while (columns_end - pnt >= 3) {
      const int count = static_cast<int8_t>(pnt[0]);
      uint16_t w = zuk::le::read16(std::span<const uint8_t>(pnt, 3), 1);
      pnt += 3;
      // A relative width of 0 has no share to claim, so it is stored as not given and stays out of
      // rel.
      if (len_kind(w) == kLenRelative && len_number(w) == 0) w = kLenNotGiven;
      for (int i = 0; i < count; ++i) {
        colinfo.push_back(w);
        // rel sums the shares over all columns: an entry with count 2 and relative width 3 adds 6.
        if (w != kLenNotGiven && len_kind(w) == kLenRelative) rel += len_number(w);
      }
    }
  } catch (const std::bad_alloc&) {
    return RNM_ERR_MEMORY;
  }
  return 0;
}

int CTable::read_rows(CLoader& loader) {
  header.reset();
  footer.reset();
  // Recorded head, foot, body; shown head, body, foot.
  const std::span<const uint8_t> tail(loader.p - kSections, kSections);
  // The offsets must be read before the first row is built, because tail is found from loader.p,
  // which moves as the loader reads on.
  std::array<Section, 3> sections;
  sections[0].offset = zuk::le::read16(tail, SCR_TABLE_HEAD_ROWS);
  sections[2].offset = zuk::le::read16(tail, SCR_TABLE_FOOT_ROWS);
  sections[1].offset = zuk::le::read16(tail, SCR_TABLE_BODY_ROWS);
  // Sorted by falling offset, so the first section starting at or before a row's position is the
  // one that holds it. With head 40, foot 90 and body 150, a row at 100 skips the body and lands
  // in the foot.
  std::array<Section*, 3> sorted{&sections[0], &sections[1], &sections[2]};
  for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
    for (std::size_t j = i + 1; j < sorted.size(); ++j) {
      if (sorted[j]->offset > sorted[i]->offset) std::swap(sorted[i], sorted[j]);
    }
  }

  base.columns = 0;
  InsideTable inside;
  coord count = 0;
  CTableRow* prev = nullptr;
  // A table closed right after its record has no rows.
  int last = loader.get_last_block_flag();
  while (last == 0) {
    // The position is taken before the row is built, as its construction reads on through the
    // loader.
    const std::size_t noted = loader.pos();
    auto row = CTableRow::ctor(&base, count, prev);
    if (!row) return table_recorded();
    // The pointer stays good after the row is moved into its section, since moving a unique_ptr
    // leaves the object where it is.
    prev = row.get();
    ++count;
    base.columns = std::max(base.columns, row->cellsnum);
    // A row that lies before every offset goes to the section with the lowest one.
    Section* home = sorted.back();
    for (Section* s : sorted) {
      if (s->offset <= noted) {
        home = s;
        break;
      }
    }
    try {
      home->rows.push_back(std::move(row));
    } catch (const std::bad_alloc&) {
      return RNM_ERR_MEMORY;
    }
    last = loader.get_last_block_flag();
  }
  if (last < 0) return last;
  base.rows = count;
  try {
    // Joining the sections in shown order moves the foot behind the body, whatever order the rows
    // were recorded in.
    for (Section& s : sections) {
      for (auto& r : s.rows) rows.push_back(std::move(r));
    }
  } catch (const std::bad_alloc&) {
    return RNM_ERR_MEMORY;
  }
  // Rows were numbered in recorded order while being read, so rows and cells are renumbered to
  // match their final index. This has to come before the span check below, which relies on
  // cell.row.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    CTableRow& r = *row_at(i);
    r.row = static_cast<coord>(i);
    for (auto& c : r.cells) static_cast<CTableCell&>(*c).row = r.row;
  }
  loader.state = LDR_ST_BLOCK;
  return each_cell([&](CTableCell& cell) {
    if (cell.hide != 0) return 0;
    // Spans can be cut only now that the row and column totals are final. In a table of 4 rows, a
    // cell in row 2 with a rowspan of 5 is left with 2.
    if (cell.row + cell.rowspan > base.rows) cell.rowspan = base.rows - cell.row;
    if (cell.col + cell.colspan > base.columns) cell.colspan = base.columns - cell.col;
    return 0;
  });
}

int CTable::draw(Color bgrnd_color, CDrawWin& win) {
  if (laid_out == 0) return 0;
  // The background goes first so that the rows are painted over it, and it is left out while an
  // area refresh option is set.
  if (bgrnd && bgrnd->is_set() != 0 && HmiGraphicGetAreaRefreshOption() == 0) {
    if (const int rc = bgrnd->draw_alt(*this, win); rc < 0) return table_failed(rc);
  }
  if (header) {
    if (const int rc = header->draw(bgrnd_color, win); rc < 0) return table_failed(rc);
  }
  const std::size_t count = rows.size();
  for (std::size_t i = 0; i < count; ++i) {
    // With reverse_bypass set the rows are drawn from last to first; with 3 rows, i = 0 takes row
    // 2.
    CDrawable& r = *rows[win.reverse_bypass != 0 ? count - 1 - i : i];
    if (const int rc = r.draw(bgrnd_color, win); rc < 0) return table_failed(rc);
  }
  if (footer) {
    if (const int rc = footer->draw(bgrnd_color, win); rc < 0) return table_failed(rc);
  }
  return 0;
}

void CTable::update_global_pos(coord par_x_glob, coord par_y_glob) {
  CDrawable::update_global_pos(par_x_glob, par_y_glob);
  // Rows receive the same parent offset as the table, not the table's own position.
  for (const auto& r : rows) r->update_global_pos(par_x_glob, par_y_glob);
}

int8_t CTable::unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) {
  // focused is shared with set_focus, which passes the same member to its group helper.
  return static_cast<int8_t>(group_unset_old_focus(focused, rows, new_focus, old_focus));
}

int CTable::set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) {
  if (const int rc = group_set_focus(focused, rows, param, win, out_focus); rc < 0) return table_failed(rc);
  return 0;
}

}  // namespace zuk::rnm
