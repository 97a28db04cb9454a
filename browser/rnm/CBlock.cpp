// A block's construction from the loader's records and its children.
#include "browser/rnm/CBlock.h"

#include <new>

#include "browser/rnm/CAnchor.h"
#include "browser/rnm/CButton.h"
#include "browser/rnm/CCheckRadio.h"
#include "browser/rnm/CDropDown.h"
#include "browser/rnm/CFormattedText.h"
#include "browser/rnm/CHr.h"
#include "browser/rnm/CImage.h"
#include "browser/rnm/CInpBase.h"
#include "browser/rnm/CInput.h"
#include "browser/rnm/CList.h"
#include "browser/rnm/CLog.h"
#include "browser/rnm/CPinInput.h"
#include "browser/rnm/CRendVar.h"
#include "browser/rnm/CSignCapt.h"
#include "browser/rnm/CTable.h"
#include "browser/rnm/CTextArea.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "utils/common/byte_order.h"

namespace zuk::rnm {

namespace {

// Bytes of a block record before its background image.
constexpr std::size_t kBlockHead = 23;

// The code a failing child or reader recorded (never 0 on a failure).
int block_recorded() {
  // A null child or reader result carries no code itself, so the code is taken from the shared
  // error state. Callers test for a negative value, so a recorded zero or positive value is
  // replaced by the general code.
  const int rc = rnm_glob->err.rnm_errno;
  return rc < 0 ? rc : RNM_ERR_INIT;
}

int block_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

// A null child stays null through the conversion, so the failure still reaches the check in
// build_children.
template <typename T>
std::unique_ptr<CDrawable> as_drawable(std::unique_ptr<T> child) {
  return std::unique_ptr<CDrawable>(std::move(child));
}

}  // namespace

// The adapter is tied to this block's address; layout later hands it to the parent's positioner
// when the block is inline.
CBlock::CBlock() : background(COLOR_TRANSP) { uadapt.ctor(this); }

// Left to themselves the members would go in reverse order of declaration, with the children after
// the adapter. The explicit resets fix the order, and the adapter goes last.
CBlock::~CBlock() {
  posr.reset();
  bgrnd.reset();
  clear();
}

// With LDR_UNKNOWN the block reads its own record and then asks for the type of its first child;
// with any other type the caller has already fetched that type and `b_grnd` stays the colour. On a
// failure the local owner frees the block with whatever children it already has.
std::unique_ptr<CBlock> CBlock::ctor(CPositioner* npar_posr, ldr_obj_type objtype, HAlign par_halign,
                                     Color b_grnd) {
  record_last_object(clss);
  auto self = rnm_alloc<CBlock>();
  if (!self) return nullptr;
  self->par_posr = npar_posr;
  self->is_empty = 0;
  self->background = b_grnd;
  CLoader* loader = rnm_glob->loader.get();
  if (loader == nullptr) {
    block_failed(RNM_ERR_RUNTIME);
    return nullptr;
  }
  if (objtype == LDR_UNKNOWN) {
    if (const int rc = self->read_record(*loader); rc < 0) {
      block_failed(rc);
      return nullptr;
    }
    const int last = loader->get_last_block_flag();
    if (last < 0) {
      block_failed(last);
      return nullptr;
    }
    // Nothing follows the record: the block is valid without children and still gets its
    // positioner.
    if (last == 1) {
      self->posr = CPositioner::ctor();
      if (!self->posr) return nullptr;
      return self;
    }
    objtype = loader->get_next_obj_type();
  }
  if (objtype == LDR_ERROR) {
    block_failed(block_recorded());
    return nullptr;
  }
  // Made before any child, because make_child hands its address to each of them.
  self->posr = CPositioner::ctor();
  if (!self->posr) return nullptr;
  const int last = loader->get_last_block_flag();
  if (last < 0) {
    block_failed(last);
    return nullptr;
  }
  if (last == 1) return self;
  if (const int rc = self->build_children(*loader, objtype, par_halign); rc < 0) {
    block_failed(rc);
    return nullptr;
  }
  return self;
}

// The record runs from the loader's data pointer to `loader.p`. The fixed head takes 23 bytes: the
// colour at 2, margins from 3, padding from 11, width at 19, height at 21, and then the background
// image.
int CBlock::read_record(CLoader& loader) {
  const uint8_t* at = loader.get_bin_data();
  if (at == nullptr) return block_recorded();
  const uint8_t* end = loader.p;
  if (end < at || static_cast<std::size_t>(end - at) < kBlockHead) return RNM_ERR_LOADER;
  const std::span<const uint8_t> rec(at, static_cast<std::size_t>(end - at));
  background = rec[2];
  const auto at16 = [&](std::size_t i) { return zuk::le::read16(rec, i); };
  // The record's order is top, right, bottom, left, but the struct's is top, bottom, right, left;
  // hence offset 7 comes before 5.
  margin = {at16(3), at16(7), at16(5), at16(9)};
  padding = {at16(11), at16(15), at16(13), at16(17)};
  width_len = at16(19);
  height_len = at16(21);
  const uint8_t* pnt = at + kBlockHead;
  // Null counts as a failure here; whether there is a picture to draw is asked later through
  // is_set().
  bgrnd = CBgrndImage::ctor(0, pnt, end);
  if (!bgrnd) return block_recorded();
  return 0;
}

// Makes at least one child, of the type given. After each child the last-block flag is asked first
// and a further type is fetched only if the flag is not 1. A nested block runs this same loop on
// the same loader before it returns here.
int CBlock::build_children(CLoader& loader, ldr_obj_type type, HAlign par_halign) {
  for (;;) {
    auto child = make_child(type, par_halign);
    if (!child) return block_recorded();
    if (const int rc = add_element(std::move(child)); rc < 0) return rc;
    const int last = loader.get_last_block_flag();
    if (last < 0) return last;
    if (last == 1) return 0;
    type = loader.get_next_obj_type();
    if (type == LDR_ERROR) return block_recorded();
  }
}

// Children get this block's positioner, not the parent's, so their inline content is broken into
// this block's lines. Only a table receives `par_halign`; a nested block starts again from
// alignAuto.
std::unique_ptr<CDrawable> CBlock::make_child(ldr_obj_type type, HAlign par_halign) {
  CPositioner* const p = posr.get();
  switch (type) {
    case LDR_BLOCK:
      // The colour 0 is only a placeholder, since LDR_UNKNOWN makes the nested block read its own
      // from its record.
      return as_drawable(ctor(p, LDR_UNKNOWN, alignAuto, 0));
    case LDR_LOG:
      return as_drawable(CLog::ctor(p, background));
    case LDR_ANCHOR:
      return as_drawable(CAnchor::ctor(p));
    case LDR_IMAGE:
      return as_drawable(CImage::ctor(p, 0));
    case LDR_HR:
      return as_drawable(CHr::ctor(p));
    case LDR_TEXT:
      return as_drawable(CFormattedText::ctor(p, 1, 0));
    case LDR_TABLE:
      return as_drawable(CTable::ctor(p, par_halign));
    case LDR_GETVAR:
      return as_drawable(CRendVar::ctor(p, 0));
    case LDR_INPUT:
      return as_drawable(joined_input(CInput::ctor(p, 0)));
    case LDR_SIGNATURE:
      return as_drawable(joined_input(CSignCapt::ctor(p, 0)));
    case LDR_BUTTON:
      return as_drawable(CButton::ctor(p, 0));
    case LDR_CHECKRADIO:
      return as_drawable(CCheckRadio::ctor(p, 0));
    case LDR_TEXTAREA:
      return as_drawable(CTextArea::ctor(p, 0));
    case LDR_LIST:
      return as_drawable(CList::ctor(p));
    case LDR_DROP_DOWN:
      return as_drawable(CDropDown::ctor(p));
    case LDR_PININPUT:
      return as_drawable(joined_input(CPinInput::ctor(p)));
    default:
      // Recorded here because build_children learns the reason for a null child from the shared
      // error state.
      rnm_glob->err.rnm_errno = RNM_ERR_INIT;
      return nullptr;
  }
}

std::unique_ptr<CBlock> CBlock::ctor2(uint16_t nwidth, uint16_t nheight, Color b_grnd, CPositioner* npar_posr,
                                      uint8_t inline_flag) {
  record_last_object(clss);
  auto self = rnm_alloc<CBlock>();
  if (!self) return nullptr;
  self->width_len = nwidth;
  self->height_len = nheight;
  self->background = b_grnd;
  self->par_posr = npar_posr;
  self->inln = static_cast<int8_t>(inline_flag);
  self->is_empty = 0;
  self->posr = CPositioner::ctor();
  if (!self->posr) return nullptr;
  return self;
}

// The parameter owns the child, so if the list cannot grow the child is destroyed on return rather
// than leaked. Nothing is recorded here; the caller does that.
int CBlock::add_element(std::unique_ptr<CDrawable> elem) {
  try {
    items.push_back(std::move(elem));
    return 0;
  } catch (const std::bad_alloc&) {
    return RNM_ERR_MEMORY;
  }
}

void CBlock::clear() {
  // First to last, as the children were built.
  for (auto& child : items) child.reset();
  // `focused` points at one of the children just destroyed, so it has to be cleared with them.
  items.clear();
  focused = nullptr;
}

void CBlock::set_margins(const frame_dimension* nmargin, const frame_dimension* npadding,
                         const frame_dimension* nitem_margin) {
  if (nmargin != nullptr) margin = *nmargin;
  if (npadding != nullptr) padding = *npadding;
  if (nitem_margin != nullptr) item_margin = *nitem_margin;
}

// The adapter takes part in layout only for an inline block, so other blocks ignore the call.
void CBlock::set_inln_dimension(coord w, coord h) {
  if (inln != 0) uadapt.set_fixed_dimension(w, h);
}

void CBlock::clear_focus() {
  for (auto& child : items) child->selected = 0;
  focused = nullptr;
}

}  // namespace zuk::rnm
