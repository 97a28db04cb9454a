#include "browser/rnm/CPositioner.h"

#include <algorithm>
#include <new>

#include "browser/rnm/CUnit.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

namespace {

// Whether a unit counts for the line's height: any unit with a width, and
// zero-width ones while the line has no height yet.
bool takes_part(const CUnit& u, int above, int below) { return u.width != 0 || (above == 0 && below == 0); }

}  // namespace

// Units are not touched: they may go before their block's positioner.
CPositioner::~CPositioner() = default;

std::unique_ptr<CPositioner> CPositioner::ctor() {
  record_last_object(clss);
  auto self = rnm_alloc<CPositioner>();
  if (!self) return nullptr;
  self->x = self->y = self->width = self->height = 0;
  return self;
}

std::unique_ptr<CPositioner> CPositioner::ctor2(coord nx, coord ny, coord nwidth, HAlign nalign,
                                                coord nindent, CPositioner* nroot) {
  record_last_object(clss);
  auto self = rnm_alloc<CPositioner>();
  if (!self) return nullptr;
  self->set_rect(nx, ny, nwidth, 0);
  self->align = nalign;
  self->indent = self->next_line_indent = nindent;
  self->root = nroot;
  return self;
}

CPositioner& CPositioner::current() {
  return root->lines.empty() ? *root : *root->lines.back();
}

const CPositioner& CPositioner::current() const {
  return root->lines.empty() ? *root : *root->lines.back();
}

void CPositioner::reset(coord nx, coord ny, coord nwidth) {
  if (root != this) return;
  x = nx;
  y = ny;
  width = nwidth;
  height = 0;
  max_x_height = 0;
  align = alignLeft;
  indent = next_line_indent = 0;
  blanks_hang = false;
  units.clear();
  for (auto& line : lines) {
    for (CUnit* u : line->units) u->set_pos(0, 0, this);
  }
  lines.clear();
}

int CPositioner::add_unit(CUnit& unit) { return current().add_to_line(unit); }

int CPositioner::add_to_line(CUnit& unit) {
  // Blanks count for nothing at a line's end: a unit fits where its text
  // without its trailing blanks fits, and blanks that do not fit (a unit's
  // own or a unit of blanks) hang past the edge until the line closes and
  // trims them. Then the line is full: the next line starts with the next
  // unit that shows something, pinned or not. A unit that shows nothing
  // there (blanks, an empty text, a bare line end) takes no room and stays
  // on the line it follows, so that it never opens an empty line, and a
  // line end among them ends that line.
  const coord at_end = unit.width_at_line_end();
  coord ux = 0;
  if (!units.empty()) {
    ux = units.back()->x + units.back()->width;
  } else {
    if (unit.pinned == 0 && width - indent < at_end) return 0;
    ux = x + indent;
  }
  if (!unit.shows_nothing_at_end() && (blanks_hang || (unit.pinned == 0 && ux + at_end > x + width))) {
    CPositioner* next = new_line();
    if (next == nullptr) {
      RNM_TRACE_FAIL();
      return rnm_glob->err.rnm_errno;
    }
    return next->add_to_line(unit);
  }
  unit.set_pos(ux, y, this);
  // A unit that is not pinned passes the edge only by its blanks.
  if (unit.pinned == 0 && ux + unit.width > x + width) blanks_hang = true;
  max_x_height = std::max<coord>(max_x_height, static_cast<coord>(unit.x_height));
  try {
    units.push_back(&unit);
  } catch (const std::bad_alloc&) {
    rnm_glob->err.rnm_errno = RNM_ERR_MEMORY;
    return RNM_ERR_MEMORY;
  }
  if (unit.get_br() != 0 && new_line() == nullptr) {
    RNM_TRACE_FAIL();
    return rnm_glob->err.rnm_errno;
  }
  return 1;
}

int CPositioner::finalize() { return current().finalize_line(); }

int CPositioner::finalize_line() {
  int start = 0;
  if (!units.empty()) {
    start = units.back()->finalize();
    if (start < 0) {
      RNM_TRACE_FAIL();
      return start;
    }
    // Blanks end the line however many pieces they come in: the units
    // before them close as the last one does, so that no blank counts
    // towards the line's width and alignment.
    for (auto it = units.rbegin(); it + 1 != units.rend() && (*it)->shows_nothing_at_end(); ++it) {
      if (const int rc = (*(it + 1))->finalize(); rc < 0) {
        RNM_TRACE_FAIL();
        return rc;
      }
    }
  }
  const int half = max_x_height >> 1;
  int above = 0;
  int below = 0;
  int total = 0;
  for (const CUnit* u : units) {
    if (!takes_part(*u, above, below)) continue;
    total += u->width;
    if (u->valign == alignBaseline) {
      above = std::max<int>(above, u->baseline);
      below = std::max<int>(below, u->height - u->baseline);
    } else if (u->valign == alignMiddle) {
      const int a = u->height / 2 + half;
      above = std::max(above, a);
      below = std::max(below, u->height - a);
    }
  }
  for (const CUnit* u : units) {
    if (!takes_part(*u, above, below)) continue;
    const int excess = u->height - (above + below);
    if (excess > 0) (u->valign == alignTop ? below : above) += excess;
  }
  int ux = 0;
  switch (align) {
    case alignRight:
      ux = x + width - total;
      break;
    case alignLeft:
      ux = x + indent;
      break;
    case alignCenter:
      ux = x + indent + ((width - indent - total) >> 1);
      break;
    default:
      ux = start;
      break;
  }
  height = above + below;
  baseline = above;
  int prev_y = 0;
  for (CUnit* u : units) {
    int uy = prev_y;
    switch (u->valign) {
      case alignBottom:
        uy = y + height - u->height;
        break;
      case alignTop:
        uy = y;
        break;
      case alignMiddle:
        uy = y + above - half - u->height / 2;
        break;
      case alignBaseline:
        uy = y + above - u->baseline;
        break;
      default:
        break;
    }
    u->set_pos(ux, uy, this);
    prev_y = uy;
    ux += u->width;
  }
  return 0;
}

void CPositioner::set_new_format(HAlign nalign, coord nindent, coord nwidth) {
  CPositioner& line = current();
  line.align = nalign;
  if (line.units.empty() && nindent != -1) {
    line.indent = nindent;
    line.width = nwidth;
  }
}

CPositioner* CPositioner::open_line(coord ny) {
  const CPositioner& line = current();
  auto next = ctor2(line.x, ny, line.width, line.align, line.next_line_indent, root);
  if (!next) return nullptr;
  try {
    root->lines.push_back(std::move(next));
  } catch (const std::bad_alloc&) {
    rnm_glob->err.rnm_errno = RNM_ERR_MEMORY;
    return nullptr;
  }
  return root->lines.back().get();
}

int CPositioner::set_new_line(coord ny) {
  if (const int rc = finalize(); rc < 0) {
    RNM_TRACE_FAIL();
    return rc;
  }
  if (open_line(ny) == nullptr) {
    RNM_TRACE_FAIL();
    return rnm_glob->err.rnm_errno;
  }
  return 0;
}

CPositioner* CPositioner::new_line() {
  if (const int rc = finalize(); rc < 0) {
    RNM_TRACE_FAIL();
    rnm_glob->err.rnm_errno = rc;
    return nullptr;
  }
  const CPositioner& line = current();
  return open_line(line.y + line.height);
}

coord CPositioner::get_bottom() const {
  const CPositioner& line = current();
  return line.y + line.height;
}

coord CPositioner::is_viewable(coord win_y, coord win_h) const {
  if (win_y + win_h < y + height) return y;
  if (y < win_y) return POSR_ABOVE_WINDOW;
  return POSR_IN_WINDOW;
}

}  // namespace zuk::rnm
