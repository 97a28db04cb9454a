/*
 * Holds the steps the one-line fields share, working on a text unit and the input base beside it.
 * field_init sizes the unit once; for a drawing, field_format picks the format, field_clear
 * readies the canvas and field_paint puts out text and frame. The fill colour should be the same
 * in both of the last two steps.
 */
#include "browser/rnm/rnm_field.h"

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CInpBase.h"
#include "browser/rnm/CTxtUnit.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

namespace {

int field_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

}  // namespace

int field_init(CTxtUnit& field, CInpBase& base, int text_w, CPositioner* posr) {
  const int frame = base.get_max_frame();
  const int xh = base.format.x_height();
  // A negative x-height is an error code and must not reach the unsigned cast below.
  if (xh < 0) return field_failed(xh);
  // The frame counts on both sides: a text width of 100 with a frame of 2 gives 104.
  const int w = text_w != -1 ? text_w + 2 * frame : -1;
  const auto f = static_cast<uint16_t>(frame);
  field.init2(static_cast<coord>(w), f, f, f, static_cast<uint16_t>(xh), base.format.valign, posr);
  // 0xFFFF stands for no height; otherwise only the low 14 bits are the height, so 0x8014 gives
  // 20.
  if (base.height != 0xFFFF) field.height = base.height & 0x3FFF;
  return 0;
}

CTxtFormat& field_format(CInpBase& base) {
  return base.focus_info.focused != 0 ? base.format_infocus : base.format;
}

Color field_fill(const CTxtFormat& format) {
  return format.color.backgrnd == COLOR_TRANSP ? COLOR_WHITE : format.color.backgrnd;
}

int field_clear(CTxtUnit& field, CTxtFormat& format, Color fill) {
  if (const int rc = format.set_gc(); rc < 0) return field_failed(rc);
  if (format.align == alignRight) field.set_alignment(alignRight);
  field.set_transparency(0);
  // The canvas is created at the first drawing and reused afterwards, hence the clearing each
  // time.
  if (!field.has_canvas()) {
    if (const int rc = field.init_canvas(0); rc < 0) return field_failed(rc);
  }
  field.clear_canvas(fill);
  return 0;
}

int field_set_focus(CTxtUnit& field, int8_t anch_flag, CInpBase& base, int flags, focus_param& param,
                    CDrawWin& win, rnm_focus_element** out_focus) {
  if (anch_flag != 0 && param.type == FOCUS_BY_COORD) {
    // Any non-null answer is a hit; the anchor reports its own element.
    if (out_focus != nullptr) *out_focus = field.hit(param, win) ? &base.focus_info : nullptr;
    return 0;
  }
  rnm_focus_element* got = nullptr;
  const int rc = field.shared_set_focus(param, win, base.posr, base.focus_info, flags, &got);
  if (out_focus != nullptr) *out_focus = got;
  return rc;
}

int field_paint(CTxtUnit& field, CInpBase& base, Color fill, CDrawWin& win) {
  // Set before the draw, so that the text is rendered again.
  field.rerender_text = 1;
  // The qualified name bypasses virtual dispatch, so a field whose own draw calls this function is
  // not entered again.
  if (const int rc = field.CTxtUnit::draw(fill, win); rc < 0) {
    RNM_TRACE_FAIL();
    return rc;
  }
  // A text unit without text maps nothing: an emptied field would go on
  // showing its old text where only the element is redrawn.
  if (field.txt.empty()) {
    if (const int rc = field.draw_alt(fill, win, 0); rc < 0) {
      RNM_TRACE_FAIL();
      return rc;
    }
  }
  // The frame comes last, so that the text and fill do not cover it.
  if (const int rc = base.render_frame(field, win); rc < 0) {
    RNM_TRACE_FAIL();
    return rc;
  }
  return 0;
}

}  // namespace zuk::rnm
