/*
 * Measures, splits, trims and draws one run of text. position first undoes what an earlier layout
 * did, then offers the unit to the positioner; if it does not fit, split_on_two shortens it and
 * the rest goes into the owner list as a unit of its own. finalize drops trailing blanks from the
 * size and width at a line's end, and before_trim keeps the old values for the next layout. draw
 * renders into the unit's canvas only when rerender_text is set. Measuring uses the platform's
 * current font, so the style must be applied beforehand.
 */
#include "browser/rnm/CTxtUnit.h"

#include <algorithm>
#include <new>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CPositioner.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"

namespace zuk::rnm {

namespace {

int double_size() { return rnm_glob->scrtype == PRINT_SCREEN ? 1 : 0; }


int unit_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

// A trailing underscore counts and is measured as a space.
std::string measured_text(std::string_view txt, std::size_t n) {
  std::string text(txt.substr(0, n));
  if (!text.empty() && text.back() == '_') text.back() = ' ';
  return text;
}

}  // namespace

int get_txt_ext(const char* txt, int16_t size, HmiTE& te, uint16_t l_marg, uint16_t r_marg, uint16_t y_marg) {
  int rc = 0;
  // Empty text is measured as one space to get a height and baseline, and its width is then set to
  // 0.
  if (size < 1) {
    rc = HmiCanvTE(" ", 1, &te, double_size());
    te.w = 0;
  } else {
    rc = HmiCanvTE(txt, size, &te, double_size());
  }
  if (rc < 0) {
    rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
    RNM_TRACE_FAIL();
    return RNM_ERR_TEXT_WIDTH;
  }
  // With margins 2 left, 3 right and 1 vertical, an extent of 40 by 12 with baseline 10 becomes 45
  // by 14 with baseline 11.
  te.w = to16(te.w + l_marg + r_marg);
  te.h = to16(te.h + 2 * y_marg);
  te.baseline = to16(te.baseline + y_marg);
  return 0;
}

int CTxtUnit::measure(std::size_t n, HmiTE& te) const {
  const std::string text = measured_text(txt, n);
  return get_txt_ext(text.c_str(), static_cast<int16_t>(text.size()), te, l_marg, r_marg, y_margins);
}

// Counts the bytes with and without trailing blanks: "ab" followed by two spaces gives size 4 and
// compact_size 2. Sizes stop at 65535 to fit the field.
void CTxtUnit::count_sizes() {
  size = static_cast<uint16_t>(std::min<std::size_t>(txt.size(), 0xFFFF));
  compact_size = size;
  while (compact_size > 0 && txt[compact_size - 1] == ' ') --compact_size;
}

// Given txtunit, the unit part is copied from it and nx_height, nvalign and nposr are not used.
std::unique_ptr<CTxtUnit> CTxtUnit::ctor(std::string_view text, const CTxtUnit* txtunit, uint16_t nx_height,
                                         VAlign nvalign, CPositioner* nposr) {
  record_last_object(clss);
  auto self = rnm_alloc<CTxtUnit>();
  if (!self) return nullptr;
  try {
    self->txt.assign(text);
  } catch (const std::bad_alloc&) {
    unit_failed(RNM_ERR_MEMORY);
    return nullptr;
  }
  // Done before the sizes are counted, so a trailing non-breaking space is trimmed like a plain
  // one.
  std::replace(self->txt.begin(), self->txt.end(), '\xA0', ' ');
  self->count_sizes();
  if (txtunit == nullptr) {
    self->CUnit::ctor(0, nx_height, nvalign, nposr);
  } else {
    self->CUnit::ctor2(*txtunit);
    self->l_marg = txtunit->l_marg;
    self->r_marg = txtunit->r_marg;
    self->y_margins = txtunit->y_margins;
  }
  HmiTE te{};
  if (const int rc = self->measure(self->size, te); rc < 0) {
    unit_failed(rc);
    return nullptr;
  }
  self->width = te.w;
  self->height = te.h;
  self->baseline = static_cast<uint16_t>(te.baseline);
  // Only the width is taken from this second measurement; height and baseline stay those of the
  // full text.
  if (const int rc = self->measure(self->compact_size, te); rc < 0) {
    unit_failed(rc);
    return nullptr;
  }
  self->compact_width = static_cast<uint16_t>(te.w);
  return self;
}

std::unique_ptr<CTxtUnit> CTxtUnit::ctor2(coord nfixed_width, uint16_t nl_marg, uint16_t nr_marg,
                                          uint16_t y_marg, uint16_t nx_height, VAlign nvalign, CPositioner* nposr) {
  record_last_object(clss);
  auto self = rnm_alloc<CTxtUnit>();
  if (!self) return nullptr;
  self->init2(nfixed_width, nl_marg, nr_marg, y_marg, nx_height, nvalign, nposr);
  return self;
}

void CTxtUnit::init2(coord nfixed_width, uint16_t nl_marg, uint16_t nr_marg, uint16_t y_marg,
                     uint16_t nx_height, VAlign nvalign, CPositioner* nposr) {
  l_marg = nl_marg;
  r_marg = nr_marg;
  y_margins = y_marg;
  fixed_width = nfixed_width;
  CUnit::ctor(0, nx_height, nvalign, nposr);
  // -1 means that no width is fixed; width is then left for set_text to measure.
  if (nfixed_width != -1) width = nfixed_width;
}

// A null text leaves the unit as it is. With fixd_size nonzero, text and sizes change but width,
// height and baseline keep their old values.
int CTxtUnit::set_text(const char* text, int fixd_size) {
  if (text == nullptr) return 0;
  try {
    txt.assign(text);
  } catch (const std::bad_alloc&) {
    return unit_failed(RNM_ERR_MEMORY);
  }
  count_sizes();
  // The saved size and width belong to the old text and must not be restored over the new one.
  before_trim.reset();
  if (fixd_size != 0) return 0;
  HmiTE te{};
  if (const int rc = measure(size, te); rc < 0) return unit_failed(rc);
  width = fixed_width != -1 ? fixed_width : te.w;
  height = fixed_height != -1 ? fixed_height : te.h;
  baseline = static_cast<uint16_t>(te.baseline);
  if (const int rc = measure(compact_size, te); rc < 0) return unit_failed(rc);
  compact_width = static_cast<uint16_t>(te.w);
  return 0;
}

int CTxtUnit::take_back_cuts() {
  // Most units were never cut: no walk of the list for them.
  if (owner == nullptr || !was_cut) return 0;
  was_cut = false;
  // The pieces stand directly behind this unit, so the walk stops at the first element that was
  // not cut from it.
  const auto at = std::find_if(owner->begin(), owner->end(), [&](const auto& d) { return d.get() == this; });
  if (at == owner->end()) return 0;
  auto end = at + 1;
  std::string whole;
  for (; end != owner->end(); ++end) {
    const auto* cut = dynamic_cast<const CTxtUnit*>(end->get());
    if (cut == nullptr || cut->cut_of != this) break;
    try {
      if (whole.empty()) whole = txt;
      whole += cut->txt;
    } catch (const std::bad_alloc&) {
      return unit_failed(RNM_ERR_MEMORY);
    }
  }
  if (end == at + 1) return 0;
  // The joined text is already held in whole, so the pieces can go. rerender_text is raised
  // because the canvas still shows the shortened text.
  owner->erase(at + 1, end);
  rerender_text = 1;
  return set_text(whole.c_str(), 0);
}

// Returns the unit's lower edge or a negative code. It can both erase from and insert into owner,
// so a caller walking that list must not rely on a count taken before the call.
int CTxtUnit::position(coord /*px*/, coord /*py*/, coord /*pwidth*/) {
  if (const int rc = take_back_cuts(); rc < 0) {
    RNM_TRACE_FAIL();
    return rc;
  }
  // Laid out again (a screen shown once more), the unit that ended a line
  // starts whole: without its blanks the next word would join it.
  if (before_trim) {
    size = before_trim->size;
    width = before_trim->width;
    before_trim.reset();
  }
  if (posr == nullptr) return y + height;
  int rc = posr->add_unit(*this);
  if (rc < 0) {
    RNM_TRACE_FAIL();
    return rc;
  }
  // 0 means that the unit does not fit even a line of its own, so it is split at the line's width
  // less its indent.
  if (rc == 0) {
    const CPositioner& line = posr->current();
    std::unique_ptr<CUnit> rest;
    if (const int split = split_on_two(line.width - line.indent, rest); split < 0) {
      RNM_TRACE_FAIL();
      return split;
    }
    if (rest && owner != nullptr) {
      // The rest goes right behind this unit, where take_back_cuts looks for it.
      const auto at = std::find_if(owner->begin(), owner->end(), [&](const auto& d) { return d.get() == this; });
      try {
        owner->insert(at == owner->end() ? at : at + 1, std::move(rest));
      } catch (const std::bad_alloc&) {
        return unit_failed(RNM_ERR_MEMORY);
      }
    }
    rc = posr->add_unit(*this);
    if (rc < 0) {
      RNM_TRACE_FAIL();
      return rc;
    }
    // A second refusal is an error, not a reason to split again, so the layout cannot loop here.
    if (rc == 0) {
      RNM_TRACE_FAIL();
      return RNM_ERR_TEXT_POSITION;
    }
  }
  return y + height;
}

// Measures ever longer prefixes, margins included, until one is wider than w. At 8 pixels a byte
// and w 36, "abc", two spaces and "def" stop at n = 5: keep is 4, next moves over the blank to 5,
// and rest gets "def".
int CTxtUnit::split_on_two(coord w, std::unique_ptr<CUnit>& rest) {
  rest.reset();
  if (fixed_width != -1 || size == 0) return 0;
  HmiTE te{};
  std::size_t n = 1;
  for (;; ++n) {
    if (n > txt.size()) return 0;
    if (const int rc = measure(n, te); rc < 0) {
      RNM_TRACE_FAIL();
      return rc;
    }
    if (te.w > w) break;
  }
  // Keep at least one byte, so that every split makes progress.
  const std::size_t keep = std::max<std::size_t>(n - 1, 1);
  std::size_t next = keep;
  while (next < txt.size() && txt[next] == ' ') ++next;
  // Only blanks past the cut: as a line takes any unit whose text fits
  // without its blanks, the first byte alone is wider than the line. The
  // unit stays whole: shrunk with no piece to take back, it would be laid
  // out otherwise the next time.
  if (next >= txt.size()) return 0;
  // te still holds the prefix that was too wide, so the kept part is measured again.
  if (const int rc = measure(keep, te); rc < 0) {
    RNM_TRACE_FAIL();
    return rc;
  }
  size = compact_size = static_cast<uint16_t>(keep);
  width = te.w;
  compact_width = static_cast<uint16_t>(te.w);
  auto second = ctor(std::string_view(txt).substr(next), this, 0, alignTop, posr);
  if (!second) return rnm_glob->err.rnm_errno;
  second->owner = owner;
  // A piece of a piece also points to the first unit, so that one unit can collect the whole
  // chain.
  second->cut_of = cut_of != nullptr ? cut_of : this;
  // A piece is cut only after the unit it came from: that unit takes all
  // of them back.
  if (cut_of == nullptr) was_cut = true;
  // Shortened only after second was built from a view of this text. The skipped blanks stay in txt
  // beyond size: they are not drawn, but joining the pieces restores the exact text.
  txt.resize(next);
  rest = std::move(second);
  return 0;
}

int CTxtUnit::finalize() {
  // Only the first call saves; a repeated one would store the values already trimmed.
  if (!before_trim) before_trim = Whole{size, width};
  size = compact_size;
  width = width_at_line_end();
  return 0;
}

int CTxtUnit::draw(Color bgrnd, CDrawWin& win) {
  if (txt.empty() || width < 1 || height < 1) return 0;
  if (inside_win(win) != 0) {
    if (!has_canvas()) {
      // A new canvas holds no text yet.
      rerender_text = 1;
      if (const int rc = init_canvas(0); rc < 0) {
        RNM_TRACE_FAIL();
        return rc;
      }
    }
    if (rerender_text != 0) {
      rerender_text = 0;
      int tw = 0;
      if (size > 0) {
        HmiTE te{};
        const std::string text = measured_text(txt, size);
        if (const int rc = HmiCanvTE(text.c_str(), static_cast<int16_t>(text.size()), &te, double_size());
            rc < 0) {
          rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
          RNM_TRACE_FAIL();
          return RNM_ERR_TEXT_WIDTH;
        }
        tw = te.w;
      }
      if (tw < width) clear_canvas(bgrnd);
      int tx = l_marg;
      // Text wider than its room is aligned right whatever align says, so its end stays visible:
      // width 50, margins of 2 and text of 60 give tx = -12.
      if (tw > width - l_marg - r_marg || align == alignRight) {
        tx = width - r_marg - tw;
      } else if (align == alignCenter) {
        // Centres between the margins: width 100, margins 4 and 2 and text of 40 give 62 >> 1 =
        // 31.
        tx = (width + l_marg - r_marg - tw) >> 1;
      }
      if (const int rc = HmiCanvText(&canvas, to16(tx), to16(baseline - 1), txt.c_str(), static_cast<int16_t>(size),
                                     double_size());
          rc < 0) {
        rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
        RNM_TRACE_FAIL();
        return RNM_ERR_RENDERING;
      }
    }
  } else {
    // Outside the window nothing is rendered; the text is drawn afresh once the unit is inside
    // again.
    rerender_text = 1;
  }
  if (const int rc = draw_alt(bgrnd, win, tranp_text); rc < 0) {
    RNM_TRACE_FAIL();
    return rc;
  }
  return 0;
}

int CTxtUnit::set_focus(focus_param& /*param*/, CDrawWin& /*win*/, rnm_focus_element** out_focus) {
  // A unit has no focus element of its own: its owner asks hit().
  if (out_focus != nullptr) *out_focus = nullptr;
  return 0;
}

// Coordinates are made local to the window first. The right and bottom edges do not count: x 10
// and width 20 take 10 to 29.
bool CTxtUnit::hit(const focus_param& param, const CDrawWin& win) const {
  if (param.type != FOCUS_BY_COORD) return false;
  coord px = 0;
  coord py = 0;
  win.local_pos(param.param.coord.x, param.param.coord.y, px, py);
  return x <= px && px < x + width && y <= py && py < y + height;
}

int CTxtUnit::min_max_width(::min_max_width& mmw) {
  mmw.min_width = 8;
  mmw.max_width = static_cast<uint16_t>(width);
  mmw.br_before = 0;
  mmw.br_after = br;
  return 0;
}

}  // namespace zuk::rnm
