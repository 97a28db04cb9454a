// A block's flow layout, drawing and the operations it passes through its
// children.
#include <algorithm>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_utils.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"

namespace zuk::rnm {

namespace {

int layout_failed(int rc) {
  RNM_TRACE_FAIL();
  return rc;
}

}  // namespace

// Resolves the frame, places the children in coordinates relative to the block, then sizes the
// block from the result and reports it to the parent's positioner. The height therefore follows
// the content and cannot be known before the loop over the children.
int CBlock::layout(coord px, coord py, coord w, int content_only) {
  // A block only default-constructed has no lines yet.
  if (!posr) {
    posr = CPositioner::ctor();
    if (!posr) return layout_failed(RNM_ERR_MEMORY);
  }
  const auto scr_h = rnm_glob->scr_height;
  int mt = calculate_length_value(scr_h, 0, margin.top);
  int mb = calculate_length_value(scr_h, 0, margin.bottom);
  int pt = calculate_length_value(scr_h, 0, padding.top);
  int pb = calculate_length_value(scr_h, 0, padding.bottom);
  int ml = calculate_length_value(w, 0, margin.left);
  int mr = calculate_length_value(w, 0, margin.right);
  int pl = calculate_length_value(w, 0, padding.left);
  int pr = calculate_length_value(w, 0, padding.right);
  const int decl_w = calculate_length_value(w, w, width_len);
  const int min_h = calculate_length_value(g_HmiDisplayResolutionY, 0, height_len);

  // A declared width can only narrow the block: with 320 offered, 200 gives 200 but 400 stays 320.
  // The side margins and padding above were already resolved against the offered width.
  if (decl_w < w) w = decl_w;
  const int avail = w - item_margin.left - item_margin.right;
  if (avail < 0) return layout_failed(RNM_ERR_POSITION);
  // Without this the content width could go negative: 100 available with two margins of 60 would
  // leave -20.
  if (avail < ml + pl + pr + mr) fit_sides(avail, ml, pl, pr, mr);
  int cw = avail - (ml + pl + pr + mr);
  // The final margins join margin, padding and item margin. For a width of 300 with side margins
  // of 10, padding of 5 and no item margin, the content width is 270 and each side is 15.
  final_margin.left = static_cast<uint16_t>(ml + pl + item_margin.left);
  final_margin.right = static_cast<uint16_t>(mr + pr + item_margin.right);
  final_margin.top = static_cast<uint16_t>(mt + pt + item_margin.top);
  final_margin.bottom = static_cast<uint16_t>(mb + pb + item_margin.bottom);
  // The final margins are signed 16-bit lengths in unsigned fields.
  const coord fl = static_cast<int16_t>(final_margin.left);
  const coord ft = static_cast<int16_t>(final_margin.top);
  const coord fr = static_cast<int16_t>(final_margin.right);
  const coord fb = static_cast<int16_t>(final_margin.bottom);

  // The lines must be reset to the new origin and width before a child adds anything to them.
  posr->reset(fl, ft, cw);
  int bottom = ft;
  // Children may insert further children after themselves: walk by index.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int r = items[i]->position(fl, bottom, cw);
    if (r < 0) return layout_failed(r);
    // The maximum keeps the next child from starting higher than an earlier one ended.
    bottom = std::max(bottom, r);
  }
  if (const int rc = posr->finalize(); rc < 0) return layout_failed(rc);
  // The children have been placed again, but the block's own rectangle is still the old one, and
  // its old bottom edge is returned.
  if (content_only != 0) return y + height;

  x = px;
  y = py;
  if (width_len != 0xFFFF) {
    width = fr + cw;
  } else if (inln != 0) {
    // An inline block hugs its content, so that a focused link's highlight
    // is as wide as its text.
    int right = 0;
    for (const auto& child : items) right = std::max<int>(right, child->get_right());
    // The children were placed from `fl` on, so their right edges already include the left frame
    // and only the right one is added.
    width = fr + right;
  } else {
    // Any other block takes the width offered, so that its background
    // fills the space between its margins; its lines are aligned in `cw`.
    width = fl + cw + fr;
  }
  height = posr->get_bottom() + fb;
  // Keeps the edge of the content before the minimum height stretches the block: at y 20 with
  // height 30 and a minimum of 50, this is 50 while the returned bottom is 70.
  content_bottom = y + height;
  if (height < min_h) height = min_h;
  // Beyond the limit a sum of positions could wrap and read as an error.
  if (int64_t{y} + height > COORD_LIMIT) return layout_failed(RNM_ERR_POSITION);

  // A block that is not inline ends the parent's current line, so that what follows starts below
  // it. A root block has no parent to tell.
  if (par_posr != nullptr && inln == 0) {
    if (const int rc = par_posr->set_new_line(y + height); rc < 0) return layout_failed(rc);
  }
  if (inln != 0 && par_posr != nullptr) {
    uadapt.set_dimensions();
    const int rc = par_posr->add_unit(uadapt);
    if (rc < 0) return layout_failed(rc);
    // Zero means the line did not take the unit, which is an error here because a block is not
    // split.
    if (rc == 0) return layout_failed(RNM_ERR_LINE_WIDTH);
    uadapt.map_to_owner();
  }
  inner_dx = ml;
  inner_dy = mt;
  // The inner rectangle leaves out the margins but keeps the padding, so the background shows
  // behind the padding. It is built after the inline branch, which may have changed the block's
  // place.
  inner.x = inner.x_glob = x + ml;
  inner.y = inner.y_glob = y + mt;
  inner.width = width - mr - ml;
  inner.height = height - mt - mb;
  return y + height;
}

int CBlock::draw(Color bgrnd_color, CDrawWin& win) {
  if (bgrnd && bgrnd->is_set() != 0) {
    if (const int rc = bgrnd->draw_alt(*this, win); rc < 0) return layout_failed(rc);
  } else {
    // Worked out again from the stored offsets, since the block may have moved after its layout.
    inner.x = inner.x_glob = x + inner_dx;
    inner.y = inner.y_glob = y + inner_dy;
    // A selected block without a colour of its own is filled black. A fill equal to the colour
    // already beneath is skipped; otherwise the new colour becomes the background that the
    // children are told of.
    const Color fill = selected != 0 && background == COLOR_TRANSP ? COLOR_BLACK : background;
    if (fill != bgrnd_color && fill != COLOR_TRANSP) {
      if (const int rc = inner.fill(fill, win); rc < 0) return layout_failed(rc);
      bgrnd_color = fill;
    }
  }
  // The children's positions are relative to the block, so the window's origin is shifted while
  // they draw and put back afterwards.
  pos_holder holder;
  win.group_rel_pos(*this, holder);
  const std::size_t count = items.size();
  for (std::size_t i = 0; i < count; ++i) {
    CDrawable& child = *items[win.reverse_bypass != 0 ? count - 1 - i : i];
    if (const int rc = child.draw(bgrnd_color, win); rc < 0) return layout_failed(rc);
  }
  win.parent_pos_restore(*this, holder);
  return 0;
}

void CBlock::update_global_pos(coord par_x_glob, coord par_y_glob) {
  // Must come first: the children's global positions are derived from the block's own, which this
  // call updates.
  CDrawable::update_global_pos(par_x_glob, par_y_glob);
  for (const auto& child : items) child->update_global_pos(x_glob, y_glob);
}

int8_t CBlock::unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) {
  return static_cast<int8_t>(group_unset_old_focus(focused, items, new_focus, old_focus));
}

int CBlock::set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) {
  *out_focus = nullptr;
  // The flag starts at 1 and both ctor and ctor2 clear it, so a built block that merely has no
  // children still goes on.
  if (is_empty != 0) return 0;
  pos_holder holder;
  win.group_rel_pos(*this, holder);
  if (const int rc = group_set_focus(focused, items, param, win, out_focus); rc < 0) return layout_failed(rc);
  win.parent_pos_restore(*this, holder);
  return 0;
}

int CBlock::select() {
  // A toggle, not a setting: a second call undoes the first, in the block and then child by child.
  selected = selected != 0 ? 0 : 1;
  for (const auto& child : items) {
    if (const int rc = child->select(); rc < 0) return layout_failed(rc);
  }
  return 0;
}

int CBlock::min_max_width(::min_max_width& mmw) {
  if (const int rc = group_min_max_width(items, mmw); rc < 0) return layout_failed(rc);
  // The frame is the one the latest layout left. The sums are capped because the fields hold 16
  // bits: 0xFFF0 plus 0x20 gives 0xFFFF instead of wrapping to 0x10.
  const int frame = final_margin.left + final_margin.right;
  mmw.min_width = static_cast<uint16_t>(std::min(mmw.min_width + frame, 0xFFFF));
  mmw.max_width = static_cast<uint16_t>(std::min(mmw.max_width + frame, 0xFFFF));
  if (inln == 0) mmw.br_before = mmw.br_after = 1;
  return 0;
}

}  // namespace zuk::rnm
