/*
 * Builds, lays out, draws and focuses a group of inline children that acts as one link. ctor reads
 * the group from the loader's record, while ctor2 wraps a single text; both create a block only
 * when a width or height is given. With a block, the children live in it and layout and drawing
 * are passed on to it. Without one they stay in objs and flow on the paragraph's lines. In that
 * case position() notes the first and last line, which draw() and set_focus() use, so layout has
 * to come before them.
 */
#include "browser/rnm/CAnchor.h"

#include <algorithm>
#include <span>

#include "browser/rnm/CButton.h"
#include "browser/rnm/CCheckRadio.h"
#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CFormattedText.h"
#include "browser/rnm/CImage.h"
#include "browser/rnm/CInpBase.h"
#include "browser/rnm/CInput.h"
#include "browser/rnm/CLoader.h"
#include "browser/rnm/CPositioner.h"
#include "browser/rnm/CRendVar.h"
#include "browser/rnm/CTextArea.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_readers.h"
#include "utils/common/byte_order.h"
#include "varlib/logic/valref.h"

namespace zuk::rnm {

namespace {

// Colour, four margins, four paddings, width, height, end offset.
constexpr std::size_t kAnchorFixed = 23;

int anchor_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

// The line the paragraph of `p` ends on now.
CPositioner* last_line_of(CPositioner* p) {
  // The further lines belong to the root positioner, so the search goes through root even if p is
  // itself a later line. With no further lines, the root is the last one.
  if (p == nullptr) return nullptr;
  CPositioner* root = p->root;
  const auto& lines = root->further_lines();
  return lines.empty() ? root : lines.back().get();
}

// 0xFFFF marks a side that was not given; one given side is enough to call for a block.
bool has_size(uint16_t w, uint16_t h) { return w != 0xFFFF || h != 0xFFFF; }

}  // namespace

CAnchor::CAnchor() : background(COLOR_TRANSP) {
  inln = 1;
  focus_info.type = RNM_ANCHOR;
  focus_info.ptr = this;
}

CAnchor::~CAnchor() { VarlibValrefFree(&focus_info.focusElements.anchor.uri); }

CPositioner* CAnchor::child_posr() const { return block ? block->posr.get() : posr; }

// Takes ownership of the child. With a block, objs stays empty, which is why the other methods
// test block before they look at objs.
int CAnchor::add_child(std::unique_ptr<CDrawable> child) {
  if (block) return block->add_element(std::move(child));
  try {
    objs.push_back(std::move(child));
  } catch (const std::bad_alloc&) {
    return anchor_failed(RNM_ERR_MEMORY);
  }
  return 0;
}

// Reads children until the loader flags the last one. The flag is looked at only after a child was
// added, so the loop expects at least one, and a type outside the switch ends it with
// RNM_ERR_INIT.
int CAnchor::build_children(CLoader& loader) {
  for (;;) {
    const ldr_obj_type type = loader.get_next_obj_type();
    if (type == LDR_ERROR) return rnm_glob->err.rnm_errno < 0 ? rnm_glob->err.rnm_errno : RNM_ERR_LOADER;
    CPositioner* const p = child_posr();
    std::unique_ptr<CDrawable> child;
    switch (type) {
      case LDR_IMAGE:
        child = CImage::ctor(p, 1);
        break;
      case LDR_TEXT:
        child = CFormattedText::ctor(p, 1, 1);
        break;
      case LDR_GETVAR:
        child = CRendVar::ctor(p, 1);
        break;
      case LDR_INPUT:
        child = joined_input(CInput::ctor(p, 1));
        break;
      case LDR_BUTTON:
        child = CButton::ctor(p, 1);
        break;
      case LDR_CHECKRADIO:
        child = CCheckRadio::ctor(p, 1);
        break;
      case LDR_TEXTAREA:
        child = CTextArea::ctor(p, 1);
        break;
      default:
        return anchor_failed(RNM_ERR_INIT);
    }
    // A negative code left by the child's constructor is passed on; RNM_ERR_INIT stands in when
    // none was recorded.
    if (!child) {
      RNM_TRACE_FAIL();
      return rnm_glob->err.rnm_errno < 0 ? rnm_glob->err.rnm_errno : RNM_ERR_INIT;
    }
    if (const int rc = add_child(std::move(child)); rc < 0) return rc;
    const int last = loader.get_last_block_flag();
    if (last < 0) return anchor_failed(last);
    if (last != 0) return 0;
  }
}

std::unique_ptr<CAnchor> CAnchor::ctor(CPositioner* par_posr) {
  record_last_object(clss);
  CLoader* loader = rnm_glob->loader.get();
  const uint8_t* at = loader != nullptr ? loader->get_bin_data() : nullptr;
  if (at == nullptr) return nullptr;
  // The record runs from its data up to the loader's current position. A position before the data
  // gives an empty span, which the size check below refuses.
  const std::span<const uint8_t> rec(at, loader->p >= at ? static_cast<std::size_t>(loader->p - at) : 0);
  if (rec.size() < kAnchorFixed) {
    anchor_failed(RNM_ERR_LOADER);
    return nullptr;
  }
  auto self = rnm_alloc<CAnchor>();
  if (!self) return nullptr;
  self->posr = par_posr;
  self->background = static_cast<Color>(rec[0]);
  const auto frame = [&](std::size_t o) {
    frame_dimension f;
    f.top = zuk::le::read16(rec, o);
    f.right = zuk::le::read16(rec, o + 2);
    f.bottom = zuk::le::read16(rec, o + 4);
    f.left = zuk::le::read16(rec, o + 6);
    return f;
  };
  // Margins fill bytes 1 to 8 and paddings 9 to 16; width is at 17 and height at 19. The end
  // offset at 21 is not read, and the link reference starts at 23.
  self->margin = frame(1);
  self->padding = frame(9);
  self->width_len = zuk::le::read16(rec, 17);
  self->height_len = zuk::le::read16(rec, 19);
  // The block has to exist before build_children() runs, because child_posr() and add_child()
  // choose between it and the paragraph by testing it.
  if (has_size(self->width_len, self->height_len)) {
    self->block = CBlock::ctor2(self->width_len, self->height_len, self->background, par_posr, 1);
    if (!self->block) return nullptr;
    self->block->set_margins(&self->margin, &self->padding, nullptr);
  }
  if (const int rc = read_valref(rec, kAnchorFixed, &self->focus_info.focusElements.anchor.uri); rc < 0) {
    anchor_failed(rc);
    return nullptr;
  }
  if (self->build_children(*loader) < 0) return nullptr;
  return self;
}

std::unique_ptr<CAnchor> CAnchor::ctor2(CPositioner* par_posr, CTxtFormat& format, const char* uri,
                                        std::string_view label) {
  record_last_object(clss);
  auto self = rnm_alloc<CAnchor>();
  if (!self) return nullptr;
  self->posr = par_posr;
  self->background = format.color.backgrnd;
  self->width_len = format.width;
  self->height_len = format.height;
  if (has_size(self->width_len, self->height_len)) {
    self->block = CBlock::ctor2(self->width_len, self->height_len, self->background, par_posr, 1);
    if (!self->block) return nullptr;
  }
  valref& ref = self->focus_info.focusElements.anchor.uri;
  if (uri == nullptr) {
    VarlibValrefSet(&ref, VALREF_UNSPECIFIED, nullptr, 0);
  } else if (VarlibValrefSet(&ref, VALREF_STRING, uri, 0) < 0) {
    anchor_failed(RNM_ERR_MEMORY);
    return nullptr;
  }
  // The box is the anchor's: the label gets none of its own.
  struct restore_size {
    CTxtFormat& f;
    uint16_t w, h;
    ~restore_size() {
      f.width = w;
      f.height = h;
    }
  } restore{format, self->width_len, self->height_len};
  // The format is the caller's, so restore puts its width and height back on every way out, the
  // error returns included.
  if (self->block) format.width = format.height = 0xFFFF;
  auto text = CFormattedText::ctor2(self->child_posr(), 1, format);
  if (!text) return nullptr;
  // Taken before the move, since text is empty once add_child() has taken ownership.
  CFormattedText* const t = text.get();
  if (self->add_child(std::move(text)) < 0) return nullptr;
  if (const int rc = t->add_text(label); rc < 0) {
    anchor_failed(rc);
    return nullptr;
  }
  t->pin_to_line();
  return self;
}

// Returns the bottom edge, or a negative code from the block or a child. With a block, its
// position and size are copied so that the anchor reports the same box.
int CAnchor::position(coord px, coord py, coord w) {
  if (block) {
    const int rc = block->position(px, py, w);
    if (rc < 0) return rc;
    x = block->x;
    y = block->y;
    x_glob = block->x_glob;
    y_glob = block->y_glob;
    width = block->width;
    height = block->height;
    return rc;
  }
  width = w;
  // An empty anchor ends where it starts: the bottom returned is never the
  // sentinel, which the caller would read as an error code.
  int top = objs.empty() ? py : COORD_MAX;
  int bottom = objs.empty() ? py : -COORD_MAX;
  first_line = nullptr;
  for (std::size_t i = 0; i < objs.size(); ++i) {
    const int rc = objs[i]->position(px, py, w);
    if (rc < 0) return rc;
    if (i == 0) first_line = last_line_of(posr);
    top = std::min<int>(top, objs[i]->y);
    bottom = std::max(bottom, rc);
  }
  y = top;
  // For children at y 10 and 14 that return bottoms 30 and 26, top ends as 10 and bottom as 30, so
  // the height is 20.
  height = bottom - top;
  last_line = last_line_of(posr);
  x = px;
  return bottom;
}

int CAnchor::draw(Color bgrnd, CDrawWin& win) {
  if (block) return block->draw(bgrnd, win);
  Color inherited = bgrnd;
  // Nothing is painted when the colour is transparent or equals the one behind it, or when no
  // layout has set the lines. The children are then drawn on bgrnd.
  if (inside_win(win) != 0 && background != bgrnd && background != COLOR_TRANSP && first_line != nullptr &&
      last_line != nullptr) {
    const CPositioner* const root = first_line->root;
    std::vector<const CPositioner*> lines{root};
    for (const auto& l : root->further_lines()) lines.push_back(l.get());
    bool in = false;
    for (const CPositioner* line : lines) {
      if (line == first_line) in = true;
      if (!in) continue;
      // A link over three lines is painted from its left edge to the end of the first line, across
      // the whole second line, and from the start of the third to its right edge.
      const coord l = line == first_line ? get_left() : line->x;
      const coord r = line == last_line ? get_right() : line->get_right();
      coord gx = 0;
      coord gy = 0;
      win.global_pos(l, line->y, gx, gy);
      if (const int rc = win.draw_rect(gx, gy, r - l, line->height, background, nullptr); rc < 0) {
        RNM_TRACE_FAIL();
        return rc;
      }
      if (line == last_line) break;
    }
    // The children are told the colour that now lies behind them.
    inherited = background;
  }
  for (const auto& child : objs) {
    if (const int rc = child->draw(inherited, win); rc < 0) return rc;
  }
  return 0;
}

coord CAnchor::get_left() const {
  if (block) return block->get_left();
  // x only holds the px given to position(), and the first child may stand further along the line,
  // so the child's own edge is used.
  if (!objs.empty()) return objs.front()->get_left();
  return x;
}

coord CAnchor::get_right() const {
  if (block) return block->get_right();
  if (!objs.empty()) return objs.back()->get_right();
  return x + width;
}

void CAnchor::update_global_pos(coord par_x_glob, coord par_y_glob) {
  CDrawable::update_global_pos(par_x_glob, par_y_glob);
  if (block) block->update_global_pos(x_glob, y_glob);
}

int8_t CAnchor::unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) {
  if (block) {
    // A non-zero answer from the block ends the call before the anchor's own handling.
    if (const int8_t rc = block->unset_old_focus(new_focus, old_focus); rc != 0) return rc;
  }
  return CDrawable::unset_old_focus(new_focus, old_focus);
}

int CAnchor::set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) {
  // Without a block, the children only decide whether the point hits the link; the element a child
  // reports is dropped, and the anchor's focus_info is used instead. A point that hits no child
  // gives a null focus and 0, which is not an error.
  if (param.type == FOCUS_BY_COORD && !block) {
    bool hit = false;
    for (const auto& child : objs) {
      rnm_focus_element* got = nullptr;
      if (const int rc = child->set_focus(param, win, &got); rc < 0) return rc;
      if (got != nullptr) {
        hit = true;
        break;
      }
    }
    if (!hit) {
      if (out_focus != nullptr) *out_focus = nullptr;
      return 0;
    }
  }
  rnm_focus_element* got = nullptr;
  const int rc = shared_set_focus(param, win, last_line, focus_info, 2, &got);
  if (out_focus != nullptr) *out_focus = got;
  return rc;
}

int CAnchor::select() {
  // Each call flips the state, so a second call undoes the first. It is flipped before the
  // children are called and stays flipped if one of them fails.
  focus_info.focused = focus_info.focused != 0 ? 0 : 1;
  if (block) return block->select();
  for (const auto& child : objs) {
    if (const int rc = child->select(); rc < 0) return rc;
  }
  return 0;
}

int CAnchor::min_max_width(::min_max_width& mmw) {
  // The top two bits tell the kind of width: 01 means a percentage in the low 14 bits. The test
  // for 0xFFFF is needed as well, because its top bits are 11 and it would otherwise pass as a
  // fixed width.
  if (width_len != 0xFFFF && (width_len & 0xC000) != 0x4000) {
    mmw.min_width = mmw.max_width = width_len;
    mmw.br_before = mmw.br_after = 0;
    return 0;
  }
  const int rc = block ? block->min_max_width(mmw) : group_min_max_width(objs, mmw);
  if (rc < 0) return rc;
  if (width_len != 0xFFFF) {
    // Works out how wide the surroundings must be for the percentage to hold the content: 0x4032
    // is 50 percent, so a content width of 120 becomes 120 * 100 / 50 = 240. Zero percent gives 0
    // instead of a division by zero, and results are capped at 0xFFFF.
    const int p = width_len & 0x3FFF;
    const auto scale = [p](uint16_t v) -> uint16_t {
      if (v == 0) return 0;
      return p == 0 ? 0 : static_cast<uint16_t>(std::min<long>(long{v} * 100 / p, 0xFFFF));
    };
    mmw.min_width = scale(mmw.min_width);
    mmw.max_width = scale(mmw.max_width);
    if (p == 100) mmw.br_after = 1;
  }
  return 0;
}

}  // namespace zuk::rnm
