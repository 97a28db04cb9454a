// A log page: measured when the view cuts the log, its records built
// again from the log whenever it is shown or laid out.
#include "browser/rnm/CLogPage.h"

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CLog.h"
#include "browser/rnm/CLogRec.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "utils/logger/ulog_state.h"

namespace zuk::rnm {

namespace {

int page_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

// Keeps the negative code that a failed call has already recorded and falls back to RNM_ERR_LOG,
// so the caller gets a failure even when nothing was recorded.
int page_recorded() {
  const int rc = rnm_glob->err.rnm_errno;
  return page_failed(rc < 0 ? rc : RNM_ERR_LOG);
}

// The reading of a log with no records renders the layout once: that is
// no record.
bool reading_empty_log() { return log_ctx != nullptr && log_ctx->iterator == &log_empty_iterator; }

}  // namespace

std::unique_ptr<CLogPage> CLogPage::ctor(CLog* nparent, CPositioner* npar_posr, Color b_grnd) {
  record_last_object(clss);
  auto self = rnm_alloc<CLogPage>();
  if (!self) return nullptr;
  self->parent = nparent;
  self->par_posr = npar_posr;
  self->background = b_grnd;
  self->CBlock::is_empty = 0;
  self->posr = CPositioner::ctor();
  if (!self->posr) return nullptr;
  if (self->measure(b_grnd) < 0) return nullptr;
  return self;
}

int CLogPage::measure(Color b_grnd) {
  // Marked before the first record is read, because build_records() returns to this place and
  // reads the counted records from there.
  if (log_parser_marker(&marker) < 0) return page_failed(RNM_ERR_LOG);
  if (reading_empty_log()) {
    last_page = 1;
    return 0;
  }
  long total = 0;
  // The total is tested before a record is read, so the record that passes the limit still belongs
  // to the page. With images of 1000, 1000 and 500 bytes the total is 2000 after two, the third is
  // read too, and the page closes at 2500.
  while (total <= kLogPageBytes) {
    auto rec = CLogRec::ctor(posr.get(), b_grnd, 1);
    if (!rec) return page_recorded();
    if (rec->is_empty() != 0) break;
    total += rec->get_bin_size();
    last_page = static_cast<uint8_t>(rec->is_last());
    ++records;
    if (last_page != 0) break;
  }
  return 0;
}

// Opens a reading of its own through the view, jumps to the marker and builds as many records as
// measure() counted. Once open, the reading is finalized on failure too.
int CLogPage::build_records() {
  if (const int rc = parent->open_reading(); rc < 0) return rc;
  int rc = log_parser_goto(&marker) < 0 ? RNM_ERR_LOG : 0;
  for (int32_t i = 0; rc == 0 && i < records; ++i) {
    auto rec = CLogRec::ctor(posr.get(), background, 0);
    if (!rec) {
      rc = RNM_ERR_LOG;
    } else {
      rc = add_element(std::move(rec));
    }
  }
  log_parsing_finalize();
  return rc;
}

int CLogPage::activate(int set_pos) {
  if (active != 0) return 0;
  rnm_global& g = *rnm_glob;
  // Records are read through a loader; one is lent while no screen is read.
  const bool lent = !g.loader;
  if (lent) {
    g.loader = CLoader::ctor2();
    if (!g.loader) return page_recorded();
  }
  int rc = build_records();
  if (rc == 0 && set_pos != 0) {
    // The base version is named because the page's own position() would build the records a second
    // time and then drop them.
    const int r = CBlock::position(pos_x, pos_y, pos_w);
    rc = r < 0 ? r : 0;
  }
  if (lent) g.loader.reset();
  // Drops the records built before the failure, so that the next activation starts from an empty
  // block.
  if (rc < 0) {
    clear();
    return page_failed(rc);
  }
  active = 1;
  return 0;
}

void CLogPage::deactivate() {
  if (active == 0) return;
  clear();
  active = 0;
}

// A page that only touches the window's edge is outside: with a window from 0 to 100, a page whose
// top is at 100 is deactivated.
int CLogPage::follow_window(const CDrawWin& win) {
  const int top = y - win.par_y_offset;
  const int bottom = top + height;
  if (top < win.y + win.height && bottom > win.y) return activate(1);
  deactivate();
  return 0;
}

int CLogPage::draw(Color bgrnd_color, CDrawWin& win) {
  if (const int rc = follow_window(win); rc < 0) return rc;
  return CBlock::draw(bgrnd_color, win);
}

int CLogPage::set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) {
  *out_focus = nullptr;
  if (const int rc = follow_window(win); rc < 0) return rc;
  return CBlock::set_focus(param, win, out_focus);
}

// Keeps the place for a later activate(1), and holds the records only as long as the layout needs
// them.
int CLogPage::position(coord px, coord py, coord w) {
  pos_x = px;
  pos_y = py;
  pos_w = w;
  if (const int rc = activate(0); rc < 0) return rc;
  const int bottom = CBlock::position(px, py, w);
  deactivate();
  return bottom;
}

int CLogPage::min_max_width(::min_max_width& mmw) {
  if (const int rc = activate(0); rc < 0) return rc;
  const int rc = CBlock::min_max_width(mmw);
  deactivate();
  return rc;
}

}  // namespace zuk::rnm
