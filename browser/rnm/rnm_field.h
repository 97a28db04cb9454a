// What the one-line form fields (text and PIN inputs, buttons) share: their
// size inside their frame, their format of the moment, a touch inside an
// anchor, and the first and last steps of their drawing.
#pragma once

#include <cstdint>

#include "browser/rnm/rnm_focus.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"

namespace zuk::rnm {

class CDrawWin;
class CInpBase;
class CPositioner;
class CTxtFormat;
class CTxtUnit;

// Makes `field` a text unit with the base's frame as margins: `text_w`
// wide plus the frame (-1: no fixed width), of the base's height when it
// has one. 0 or a negative code, recorded.
int field_init(CTxtUnit& field, CInpBase& base, int text_w, CPositioner* posr);

// The focused or the normal format, by the base's state.
CTxtFormat& field_format(CInpBase& base);
// The colour a field is filled with: the format's background, white for
// a transparent one.
Color field_fill(const CTxtFormat& format);

// Readies a text or PIN field's canvas for a drawing in `format`: its text
// style set, right alignment kept, the text opaque, the canvas cleared to
// `fill`. 0 or a negative code, recorded.
int field_clear(CTxtUnit& field, CTxtFormat& format, Color fill);

// Inside an anchor a touch only tells whether it hits the field (the anchor
// takes the focus); any other request takes the shared focusing rule with
// `flags`. Always 0.
int field_set_focus(CTxtUnit& field, int8_t anch_flag, CInpBase& base, int flags, focus_param& param,
                    CDrawWin& win, rnm_focus_element** out_focus);

// Renders the field's text again over `fill`, maps it, then draws the frame.
// 0 or a negative code.
int field_paint(CTxtUnit& field, CInpBase& base, Color fill, CDrawWin& win);

}  // namespace zuk::rnm
