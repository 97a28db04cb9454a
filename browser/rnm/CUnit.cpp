/*
 * Places inline units on a line and lets a drawable stand in as one. A unit hands itself to its
 * positioner and answers with its bottom edge. The adapter carries the rectangle both ways:
 * set_dimensions reads it from the drawable, map_to_owner writes it back.
 */
#include "browser/rnm/CUnit.h"

#include "browser/rnm/CPositioner.h"
#include "browser/rnm/rnm_error.h"

namespace zuk::rnm {

void CUnit::ctor(uint16_t nbaseline, uint16_t nx_height, VAlign nvalign, CPositioner* nposr) {
  baseline = nbaseline;
  x_height = nx_height;
  valign = nvalign;
  posr = nposr;
}

// The x-height and the pinned flag stay as they are in this unit.
void CUnit::ctor2(const CUnit& unit) {
  br = unit.br;
  baseline = unit.baseline;
  valign = unit.valign;
  posr = unit.posr;
}

void CUnit::set_pos(coord nx, coord ny, CPositioner* nposr) {
  x = nx;
  y = ny;
  posr = nposr;
}

int CUnit::position(coord /*px*/, coord /*py*/, coord /*pwidth*/) {
  if (posr != nullptr) {
    if (const int rc = posr->add_unit(*this); rc < 0) {
      RNM_TRACE_FAIL();
      return rc;
    }
  }
  return y + height;
}

int CUnit::split_on_two(coord /*w*/, std::unique_ptr<CUnit>& rest) {
  rest.reset();
  return 0;
}

void CUnitAdapt::set_dimensions() {
  x = drwbl->x;
  y = drwbl->y;
  // A frozen side of -1 still follows the drawable: frozen at (80, -1), a drawable 50 high gives
  // 80 by 50.
  if (freeze_dim == 0 || width == -1) width = drwbl->width;
  if (freeze_dim == 0 || height == -1) height = drwbl->height;
  baseline = static_cast<uint16_t>(height);
}

void CUnitAdapt::map_to_owner() {
  drwbl->x = x;
  drwbl->y = y;
  drwbl->x_glob = x_glob;
  drwbl->y_glob = y_glob;
  drwbl->width = width;
  drwbl->height = height;
}

void CUnitAdapt::set_pos(coord nx, coord ny, CPositioner* nposr) {
  CUnit::set_pos(nx, ny, nposr);
  drwbl->x = nx;
  drwbl->y = ny;
}

void CUnitAdapt::set_fixed_dimension(coord w, coord h) {
  width = w;
  height = h;
  baseline = static_cast<uint16_t>(h);
  freeze_dim = 1;
}

}  // namespace zuk::rnm
