// Tables: their rows and cells read from body records, the sharing of a
// width among columns, the placing of cells and rows, and their rules.
#include <gtest/gtest.h>

#include <vector>

#include "browser/rnm/CHr.h"
#include "browser/rnm/CTable.h"
#include "browser/rnm/CTargetCanvas.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/tmlparse/scr_table.h"
#include "tests/browser/rnm/layout_fixture.h"

using namespace zuk::rnm;

namespace {

// The fields of a cell record that the tests vary.
struct CellSpec {
  uint8_t rowspan = 1;
  uint8_t colspan = 1;
  // 0xFFFF stands for a size that is not given.
  uint16_t width = 0xFFFF;
  uint16_t height = 0xFFFF;
  uint8_t valign = 2;
};

// Table records written into a run of body records.
class TableRecords {
 public:
  // A table without columns; its END and data offset are written here.
  explicit TableRecords(BodyRecords& b, const scr_table_head& t = {}) : b_(b) {
    b_.u8(SCR_TAG_TABLE).open_end();
    // Remembers where the data offset goes. It is written as zero first and patched once the
    // head's length is known.
    const std::size_t data = b_.size();
    b_.u16(0).u16(t.width).u16(t.height).u8(t.border_style).u8(t.border).u8(t.border_color).u8(t.rules);
    b_.u16(t.spacing).u16(t.padding).str("").u8(0);
    b_.patch16(data, static_cast<uint16_t>(b_.size()));
    sections_ = b_.size();
    // Places for the three section offsets. They stay zero unless section() is called, and rows of
    // such a table are still read.
    b_.u16(0).u16(0).u16(0);
  }
  // Marks the next row as the first of the head, foot or body
  // (SCR_TABLE_HEAD_ROWS, ..._FOOT_ROWS, ..._BODY_ROWS).
  TableRecords& section(std::size_t which) {
    // which is a byte offset into the three places and not an index. It records the current end of
    // the records, so section() has to come directly before row().
    b_.patch16(sections_ + which, static_cast<uint16_t>(b_.size()));
    return *this;
  }
  TableRecords& row() {
    // The row stays open for its cells, so each row() needs its own end(), and the table needs one
    // more after the last row.
    b_.open_end().u8(0).u8(255);
    return *this;
  }
  // A cell without content.
  TableRecords& cell(const CellSpec& c = {}) {
    open_cell(c);
    b_.end();
    return *this;
  }
  // A cell holding a rule of w x h pixels.
  TableRecords& cell_with_rule(uint16_t w, uint16_t h, const CellSpec& c = {}) {
    open_cell(c);
    // This end() closes the block; the next one closes the cell around it.
    b_.block().hr(w, h).end();
    b_.end();
    return *this;
  }
  TableRecords& end() {
    b_.end();
    return *this;
  }

 private:
  void open_cell(const CellSpec& c) {
    // Leaves the cell open: the caller adds content if there is any and then closes it.
    b_.open_end().u16(c.width).u16(c.height).u8(c.rowspan).u8(c.colspan).u8(0).u8(c.valign).u8(COLOR_TRANSP);
    b_.str("").u8(0);
  }
  BodyRecords& b_;
  std::size_t sections_ = 0;
};

// Reads tables from body records, or fills CTable and CTableCell by hand where a test needs just
// one step of the layout. For a whole table the order is reading, position, update_global_pos and
// draw.
class TableTest : public LayoutTest {
 protected:
  std::unique_ptr<CTable> table_of(const BodyRecords& body, HAlign halign = alignAuto) {
    CLoader& loader = read(body);
    // The loader has to stand on the table before CTable::ctor runs, because the constructor is
    // not handed a loader.
    EXPECT_EQ(LDR_TABLE, loader.get_next_obj_type());
    return CTable::ctor(nullptr, halign);
  }
  static std::vector<int> spans(const CTableRow& row, bool columns) {
    std::vector<int> out;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      const CTableCell& c = *row.cell_at(i);
      // Puts both facts into one number: the size is the span and a minus sign marks a hidden
      // placeholder, so -2 is a covered cell with span 2.
      out.push_back((c.hide != 0 ? -1 : 1) * (columns ? c.colspan : c.rowspan));
    }
    return out;
  }
};

TEST_F(TableTest, DeclaredColumnsTakeTheirWidth) {
  struct Case {
    const char* label;
    std::vector<uint16_t> declared;
    int width;
    std::vector<int> fixed;
    int taken;
  };
  // 0x4032 is a percentage, 0x32 being 50, so each half of 200 is 100. Pixel widths are served
  // from the left: of 100, the first column takes 80 and the second gets the 20 that are left.
  const Case cases[] = {
      {"percent halves of 200", {0x4032, 0x4032}, 200, {100, 100}, 200},
      {"pixels cut to fit", {80, 80}, 100, {80, 20}, 100},
      {"relative and not given take nothing", {0x8003, 0xFFFF}, 100, {0, 0}, 0},
      {"none declared", {}, 100, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    CTable t;
    // The declared list may be shorter than the number of columns; a column without an entry gets
    // no fixed width.
    t.colinfo = c.declared;
    t.base.columns = 2;
    std::vector<column_info> ci(2);
    EXPECT_EQ(c.taken, t.fixed_col_width(ci, c.width)) << c.label;
    EXPECT_EQ(c.fixed, (std::vector<int>{ci[0].fixed_width, ci[1].fixed_width})) << c.label;
  }
}

TEST_F(TableTest, OtherColumnsShareWhatIsLeft) {
  struct Case {
    const char* label;
    uint16_t width_len;
    std::vector<int16_t> mins;
    std::vector<int16_t> maxes;
    int width;
    int rc;
    std::vector<int> fixed;
  };
  // With 100 for three columns each gets 33 and the last also gets the remaining 1. The first case
  // grows past its maximums, 30 in all, because the table declares a width; without one, columns
  // stop at their maximum. In the last case the minimums add up to 240, more than 200, so the call
  // fails but still leaves them as the fixed widths.
  const Case cases[] = {
      {"declared width: remainder to the last", 100, {0, 0, 0}, {10, 10, 10}, 100, 0, {33, 33, 34}},
      {"shrunk: remainder to the last", 0xFFFF, {0, 0, 0}, {50, 50, 50}, 100, 0, {33, 33, 34}},
      {"room to spare: each its maximum", 0xFFFF, {0, 0}, {10, 10}, 100, 0, {10, 10}},
      {"empty column is 2 wide", 0xFFFF, {0, 0}, {0, 50}, 200, 0, {2, 50}},
      {"minimums past the width", 0xFFFF, {120, 120}, {120, 120}, 200, RNM_ERR_TABLE_COLUMNS, {120, 120}},
  };
  for (const Case& c : cases) {
    CTable t;
    t.width_len = c.width_len;
    std::vector<column_info> ci(c.mins.size());
    for (std::size_t i = 0; i < ci.size(); ++i) {
      ci[i].min_width = c.mins[i];
      ci[i].max_width = c.maxes[i];
    }
    EXPECT_EQ(c.rc, t.nonfixed_col_width(ci, c.width)) << c.label;
    std::vector<int> got;
    for (const column_info& col : ci) got.push_back(col.fixed_width);
    EXPECT_EQ(c.fixed, got) << c.label;
  }
  CTable t;
  std::vector<column_info> ci(2);
  ci[1].max_width = 50;
  ASSERT_EQ(0, t.nonfixed_col_width(ci, 200));
  // The width of 2 for an empty column is written back to its minimum and maximum, not only to the
  // fixed width.
  EXPECT_EQ(2, ci[0].min_width);
  EXPECT_EQ(2, ci[0].max_width);
}

TEST_F(TableTest, SpanningCellsLeavePlaceholders) {
  BodyRecords body;
  TableRecords t(body);
  t.row().cell({.colspan = 3}).end();
  t.row().cell({.rowspan = 2}).cell().cell().end();
  t.row().cell().cell().end();
  t.end();
  auto table = table_of(body);
  ASSERT_NE(nullptr, table) << rnm_glob->err.rnm_errno;
  EXPECT_EQ(3, table->base.rows);
  EXPECT_EQ(3, table->base.columns);
  // The spanning cell keeps 3, and each placeholder holds the columns left from its own place on:
  // 2, then 1.
  EXPECT_EQ((std::vector<int>{3, -2, -1}), spans(*table->row_at(0), true));
  EXPECT_EQ((std::vector<int>{2, 1, 1}), spans(*table->row_at(1), false));
  // The covered column reads no record: the row's two cells go right of it.
  EXPECT_EQ((std::vector<int>{-1, 1, 1}), spans(*table->row_at(2), false));
  // Reading the table to its end puts the shared loader back into the block state, ready for what
  // follows the table.
  EXPECT_EQ(LDR_ST_BLOCK, rnm_glob->loader->state);
}

TEST_F(TableTest, ShortRowsAreCompletedWithEmptyCells) {
  struct Case {
    const char* label;
    int first;
    int second;
  };
  for (const Case& c : {Case{"shorter second row", 2, 1}, Case{"wider second row", 1, 2}}) {
    BodyRecords body;
    TableRecords t(body);
    t.row();
    // Each written cell gets a rule, so a cell with a block came from the records and one without
    // was filled in.
    for (int i = 0; i < c.first; ++i) t.cell_with_rule(5, 5);
    t.end().row();
    for (int i = 0; i < c.second; ++i) t.cell_with_rule(5, 5);
    t.end().end();
    auto table = table_of(body);
    ASSERT_NE(nullptr, table) << c.label;
    for (std::size_t r = 0; r < 2; ++r) {
      const CTableRow& row = *table->row_at(r);
      ASSERT_EQ(2u, row.cells.size()) << c.label;
      EXPECT_EQ(2, row.cellsnum) << c.label;
      const CTableCell& second = *row.cell_at(1);
      // A filled-in cell is a visible empty cell with its own row and column, unlike the hidden
      // placeholders of a span.
      EXPECT_EQ(0, second.hide) << c.label;
      EXPECT_EQ(1, second.col) << c.label;
      EXPECT_EQ(static_cast<int>(r), second.row) << c.label;
      const int cells = r == 0 ? c.first : c.second;
      EXPECT_EQ(cells == 2, second.block != nullptr) << c.label;
    }
  }
}

TEST_F(TableTest, TooManyCellsAreRefused) {
  // Every row padded to the 127 columns of the first: past the budget.
  struct Case {
    int rows;
    int rc;
  };
  // The division rounds down, so the first case has the most rows of 127 cells that stay within
  // kTableCellsMax, and one more row passes it.
  for (const Case& c : {Case{kTableCellsMax / 127, 0}, Case{kTableCellsMax / 127 + 1, RNM_ERR_MEMORY}}) {
    BodyRecords body;
    TableRecords t(body);
    // One spanning cell is enough to set 127 columns; the rows below write a single cell and are
    // padded to that count.
    t.row().cell({.colspan = 127}).end();
    for (int i = 1; i < c.rows; ++i) t.row().cell().end();
    t.end();
    // Reset so that the code checked below belongs to this round.
    rnm_glob->err.rnm_errno = 0;
    auto table = table_of(body);
    EXPECT_EQ(c.rc == 0, table != nullptr) << c.rows;
    EXPECT_EQ(c.rc, rnm_glob->err.rnm_errno) << c.rows;
  }
}

TEST_F(TableTest, FootRowsFollowTheBody) {
  BodyRecords body;
  TableRecords t(body);
  // The foot is written before the body here, yet it has to end up as the last row.
  t.section(SCR_TABLE_FOOT_ROWS).row().cell({.width = 11}).end();
  t.section(SCR_TABLE_BODY_ROWS).row().cell({.width = 22}).end();
  t.end();
  auto table = table_of(body);
  ASSERT_NE(nullptr, table);
  ASSERT_EQ(2u, table->rows.size());
  EXPECT_EQ(22, table->row_at(0)->cell_at(0)->width_len);
  EXPECT_EQ(11, table->row_at(1)->cell_at(0)->width_len);
  // Row numbers follow the final order and not the order of the records, in the row as well as in
  // its cells.
  EXPECT_EQ(1, table->row_at(1)->row);
  EXPECT_EQ(1, table->row_at(1)->cell_at(0)->row);
}

TEST_F(TableTest, DeclaredWidthRules) {
  struct Case {
    const char* label;
    uint16_t declared;
    uint16_t kept;
  };
  // 0x4096 is 150 percent, as 0x96 is 150, and is cut to 0x4064, which is 100 percent. A pixel
  // width of 300 passes the 240 of the screen and becomes the same percentage, while exactly 240
  // is kept.
  const Case cases[] = {
      {"150 percent is 100", 0x4096, 0x4064},
      {"wider than the screen is 100 percent", 300, 0x4064},
      {"50 percent kept", 0x4032, 0x4032},
      {"screen width kept", 240, 240},
  };
  for (const Case& c : cases) {
    BodyRecords body;
    TableRecords t(body, {.width = c.declared});
    t.row().cell().end().end();
    auto table = table_of(body);
    ASSERT_NE(nullptr, table) << c.label;
    EXPECT_EQ(c.kept, table->width_len) << c.label;
  }
}

TEST_F(TableTest, ZeroWidthIsNotLaidOut) {
  BodyRecords body;
  TableRecords t(body, {.width = 0});
  t.row().cell_with_rule(10, 10).end().end();
  auto table = table_of(body);
  ASSERT_NE(nullptr, table);
  // position returns the y below the table. With nothing laid out that is the given 7, and it is
  // not an error.
  EXPECT_EQ(7, table->position(0, 7, 200));
  EXPECT_EQ(0, table->height);
  auto target = CTargetCanvas::ctor(20, 20, 0);
  ASSERT_EQ(0, target->canvas_init());
  EXPECT_EQ(0, table->draw(COLOR_WHITE, *target));
}

TEST_F(TableTest, PercentTableReportsItsWholeMinimum) {
  BodyRecords body;
  TableRecords t(body, {.width = 0x4032});
  t.row().cell({.width = 100}).end().end();
  auto table = table_of(body);
  ASSERT_NE(nullptr, table);
  ::min_max_width mmw;
  ASSERT_EQ(0, table->min_max_width(mmw));
  // The cell needs 100 pixels and the table takes only 50 percent, so 200 must be available for
  // that half to hold it.
  EXPECT_EQ(200, mmw.min_width);
  EXPECT_EQ(1, mmw.br_before);
  EXPECT_EQ(1, mmw.br_after);
  EXPECT_EQ(200, table->min_width);
  // Half of 150 is 75, too little for the 100 of the cell.
  EXPECT_EQ(RNM_ERR_TABLE_COLUMNS, table->position(0, 0, 150));
  EXPECT_EQ(RNM_ERR_TABLE_COLUMNS, rnm_glob->err.rnm_errno);
  // The mark for being inside a table is taken back on the failing path too; otherwise later
  // layout would still see it.
  EXPECT_EQ(0, rnm_glob->inside_table);
}

TEST_F(TableTest, CentringReplacesTheGivenX) {
  BodyRecords body;
  TableRecords t(body, {.width = 100});
  t.row().cell_with_rule(10, 10).end().end();
  auto table = table_of(body, alignCenter);
  ASSERT_NE(nullptr, table);
  ASSERT_EQ(30 + 10, table->position(10, 30, 200));
  // (200 - 100) / 2 = 50. The given x of 10 is replaced and not added, which would make 60.
  EXPECT_EQ(50, table->x);
  EXPECT_EQ(100, table->width);
  EXPECT_EQ(10, table->height);
  const CTableCell& cell = *table->row_at(0)->cell_at(0);
  EXPECT_EQ(50, cell.x);
  EXPECT_EQ(30, cell.block->y);
  EXPECT_EQ(0, rnm_glob->inside_table);
}

TEST_F(TableTest, VerticalAlignmentInsideTheRow) {
  struct Case {
    const char* label;
    int valign;
    int rc;
    int down;
  };
  const Case cases[] = {
      {"top", alignTop, 0, 0},          {"bottom", alignBottom, 0, 10},       {"middle", alignMiddle, 0, 5},
      {"baseline", alignBaseline, 0, 0}, {"unknown", 7, RNM_ERR_RUNTIME, 0},
  };
  for (const Case& c : cases) {
    // The cell only points to this base, so the base has to outlive it.
    STableBase base;
    base.rows = 1;
    base.columns = 1;
    CTableCell cell;
    cell.base = &base;
    cell.valign = static_cast<VAlign>(c.valign);
    cell.block = CBlock::ctor2(0xFFFF, 0xFFFF, COLOR_TRANSP, nullptr, 0);
    cell.block->height = 20;
    // A y that no case expects, so the top and baseline cases pass only if vert_pos sets it.
    cell.block->y = -1;
    std::vector<row_info> ri{{30}};
    const int rc = cell.vert_pos(ri, 100);
    if (c.rc != 0) {
      EXPECT_EQ(c.rc, rc) << c.label;
      continue;
    }
    // The result is the y below the row, 100 + 30. The block is 20 high in a row of 30, so 10
    // pixels are spare: bottom moves it down by all 10 and middle by 5.
    EXPECT_EQ(130, rc) << c.label;
    EXPECT_EQ(30, cell.height) << c.label;
    EXPECT_EQ(100 + c.down, cell.block->y) << c.label;
  }
}

TEST_F(TableTest, RowRulesUnderEveryRowAndOverTheFirst) {
  struct Case {
    const char* label;
    uint8_t rules;
    std::vector<int> ruled;  // rows of pixels drawn in the border colour
  };
  // Two rows of 6 pixels: a line at 0 over the first row, one at 6 under it and one at 12 under
  // the second.
  const Case cases[] = {
      {"rows", BRDR_ROWS, {0, 6, 12}},
      {"none", BRDR_NONE, {}},
  };
  for (const Case& c : cases) {
    BodyRecords body;
    TableRecords t(body, {.border = 1, .border_color = 3, .rules = c.rules});
    t.row().cell({.width = 10, .height = 6}).end();
    t.row().cell({.width = 10, .height = 6}).end();
    t.end();
    auto table = table_of(body);
    ASSERT_NE(nullptr, table) << c.label;
    // Success returns the y below the table and not 0, so the check is for a value that is not
    // negative.
    ASSERT_LE(0, table->position(0, 0, 20)) << c.label;
    table->update_global_pos(0, 0);
    auto target = CTargetCanvas::ctor(20, 20, 0);
    ASSERT_EQ(0, target->canvas_init());
    ASSERT_EQ(0, target->clear_canvas());
    // The background is sampled after clearing and before drawing, so the test needs no fixed
    // value for it.
    const uint8_t before = target->target.bm[0];
    ASSERT_EQ(0, table->draw(COLOR_WHITE, *target)) << c.label;
    for (int yy = 0; yy < 20; ++yy) {
      const bool ruled = std::find(c.ruled.begin(), c.ruled.end(), yy) != c.ruled.end();
      // Column 2 lies inside the 10 pixel wide cell, and the canvas is 20 pixels wide, hence yy *
      // 20 + 2.
      EXPECT_EQ(ruled ? 3 : before, target->target.bm[yy * 20 + 2]) << c.label << " row " << yy;
    }
  }
}

TEST_F(TableTest, CellOutsideItsWindowFails) {
  STableBase base;
  base.rows = 1;
  base.columns = 1;
  auto target = CTargetCanvas::ctor(20, 20, 0);
  ASSERT_EQ(0, target->canvas_init());
  struct Case {
    int16_t x;
    int16_t w;
    int rc;
  };
  // The window is 20 wide. The first cell starts left of it, the second would end at 25, and the
  // third ends at 15 and fits.
  for (const Case& c : {Case{-5, 10, RNM_ERR_POSITION}, Case{15, 10, RNM_ERR_POSITION}, Case{5, 10, 0}}) {
    CTableCell cell;
    cell.base = &base;
    cell.x = c.x;
    cell.y = 2;
    cell.width = c.w;
    cell.height = 5;
    EXPECT_EQ(c.rc, cell.draw(COLOR_WHITE, *target)) << c.x;
  }
}

TEST_F(TableTest, EmptyCellTakesNoFocusAndMeasuresNothing) {
  STableBase base;
  CTableCell cell;
  cell.base = &base;
  ::min_max_width mmw{9, 9, 0, 0};
  ASSERT_EQ(0, cell.min_max_width(mmw));
  EXPECT_EQ(0, mmw.min_width);
  EXPECT_EQ(0, mmw.max_width);
  auto target = CTargetCanvas::ctor(20, 20, 0);
  focus_param p{};
  // Starts as a non-null pointer that is never followed, so the null below shows that set_focus
  // writes its result even when nothing takes the focus.
  rnm_focus_element* got = reinterpret_cast<rnm_focus_element*>(&cell);
  EXPECT_EQ(0, cell.set_focus(p, *target, &got));
  EXPECT_EQ(nullptr, got);
}

}  // namespace
