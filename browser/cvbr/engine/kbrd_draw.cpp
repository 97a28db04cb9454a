// Drawing the keyboard: the skin, then each key's labels over what the
// screen shows under it.
#include <array>
#include <cstring>
#include <string_view>

#include "browser/cvbr/engine/kbrd_widget.h"
#include "browser/cvbr/engine/vkbrd_errors.h"
#include "platforms/terminal/hmiopt/hmi_fonts.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/hmiopt/hmi_text.h"

namespace {

// One text on a key with its look. The rectangle gets its width and height from calc_label_dim
// first and its position from the arranging helpers later, in screen coordinates like the key's
// own rectangle.
struct label {
  char text[16] = {};
  int16_t len = 0;
  Color colour = 0;
  cvfont_attr font{};
  rect r{};
  int16_t baseline = 0;
};

// A key without a character at this layout gets a blank of length 1, so the label is still
// measured and keeps its place beside the others.
void set_key_char(label& l, const lang_config& lang, int index, int layout) {
  const int c = get_key_char(lang, index, layout);
  l.text[0] = c < 0 ? ' ' : static_cast<char>(c);
  l.len = 1;
}

// Cuts the text to 15 characters. The last byte is never written, so the zero that the label was
// initialised with still ends the text.
void set_label_str(label& l, std::string_view text) {
  const std::size_t n = std::min(text.size(), sizeof l.text - 1);
  std::memcpy(l.text, text.data(), n);
  l.len = static_cast<int16_t>(n);
}

// The piece of a ";"-separated text at `indx` (the last piece past the end).
std::string_view mode_piece(std::string_view text, int indx) {
  // With "a;b;c" and index 1, one pass leaves "b;c" and the piece returned is "b". With index 5
  // the loop stops at "c", where no separator is left.
  for (int i = 0; i < indx; ++i) {
    const std::size_t sep = text.find(';');
    if (sep == std::string_view::npos) break;
    text.remove_prefix(sep + 1);
  }
  return text.substr(0, text.find(';'));
}

// These calls take no canvas: font, colour and mode are settings shared by whatever text comes
// next. Measuring and drawing therefore both come through here first, as another label's font may
// have been chosen in between.
int set_format(const label& l) {
  if (HmiTextFontSelect(l.font.family, l.font.size, l.font.style) < 0 || HmiTextSetTextUnderline(0) < 0 ||
      HmiTextSetTextWriteMode(1) < 0 || HmiTextSetForeground(l.colour) < 0)
    return vkbrd_record(VKBRD_ERR_HMI, __LINE__);
  return 0;
}

// HmiCanvTE is given only the text, so the label's font has to be selected before it. The position
// stays unset here, because arranging the labels needs their sizes first.
int calc_label_dim(label& l) {
  if (const int rc = set_format(l); rc < 0) return rc;
  HmiTE te{};
  if (const int rc = HmiCanvTE(l.text, l.len, &te, 0); rc < 0) return vkbrd_record(VKBRD_ERR_HMI, __LINE__, rc);
  l.r.w = te.w;
  l.r.h = te.h;
  l.baseline = te.baseline;
  return 0;
}

// The label lies in screen coordinates while the canvas starts at the key's corner, so the key's
// origin is taken off. Text is placed by its baseline: a label at y 110 with baseline 12, on a key
// at y 100, is drawn at canvas row 22.
int draw_label(HmiCanv& canvas, const label& l, const rect& key) {
  if (const int rc = set_format(l); rc < 0) return rc;
  if (const int rc = HmiCanvText(&canvas, static_cast<int16_t>(l.r.x - key.x),
                                 static_cast<int16_t>(l.r.y - key.y + l.baseline), l.text, l.len, 0);
      rc < 0)
    return vkbrd_record(VKBRD_ERR_HMI, __LINE__, rc);
  return 0;
}

// Reads the key's area from the screen into the widget's buffer, draws the labels over it and
// writes it back. Whatever is on the screen shows through between the letters, so the callers put
// the skin there beforehand.
int key_draw(kbrd_widget* w, const key_widget& key) {
  const vkbrd_config& cfg = *w->config;
  const rect& at = (*cfg.keys)[static_cast<std::size_t>(key.indx)];
  // Key rectangles are configured relative to the keyboard, so its origin is added to get screen
  // coordinates.
  const rect r{static_cast<int16_t>(at.x + w->x), static_cast<int16_t>(at.y + w->y), at.w, at.h};
  const int depth = HmiGraphicGetColorDepth();
  HmiCanv canvas{};
  canvas.w = r.w;
  canvas.h = r.h;
  canvas.depth = static_cast<int16_t>(depth);
  canvas.maxColor = static_cast<int16_t>(depth == 1 ? 1 : -1);
  // The canvas borrows the widget's buffer, which the constructor sized for the largest key. It
  // must not be freed here, and the next key overwrites it.
  canvas.bm = w->buff.data();
  if (const int rc = HmiGraphicBLTRead(canvas.bm, static_cast<uint32_t>(r.w), static_cast<uint32_t>(r.h), 0, 0,
                                       static_cast<uint32_t>(r.x), static_cast<uint32_t>(r.y),
                                       static_cast<uint32_t>(r.w), static_cast<uint32_t>(r.h));
      rc < 0)
    return vkbrd_record(VKBRD_ERR_HMI, __LINE__, rc);

  const key_config& kc = w->lang->keys[static_cast<std::size_t>(key.indx)];
  std::array<label, 3> labels{};
  int count = 0;
  switch (kc.mode) {
    case VKBRD_REND_NONE:
      if (key.selected != 0) {
        // Neither fails on this canvas: inverting needs one bit a pixel,
        // which it has, and replacing a colour always answers 0.
        if (depth == 1)
          (void)HmiCanvInvColor(&canvas, 0, 0, r.w, r.h);
        else
          (void)HmiCanvReplColor(&canvas, cfg.ctrl_label_color, cfg.sel_label_color, 0, 0, r.w, r.h);
      }
      break;
    // Shows the character of the current layout, so these labels go stale when the layout index
    // changes and need a full draw.
    case VKBRD_REND_CHAR:
      set_key_char(labels[0], *w->lang, key.indx, w->layout_indx);
      count = 1;
      break;
    // Label i shows layout i whatever the current layout is: 0 the plain character, 1 the one with
    // caps, 2 the first alternative.
    case VKBRD_REND_BOTH:
    case VKBRD_REND_BOTH_VERT:
    case VKBRD_REND_ALL:
      count = kc.mode == VKBRD_REND_ALL ? 3 : 2;
      for (int i = 0; i < count; ++i) set_key_char(labels[static_cast<std::size_t>(i)], *w->lang, key.indx, i);
      break;
    case VKBRD_REND_TXT_LABEL:
      set_label_str(labels[0], kc.layouts);
      count = 1;
      break;
    // Shift takes the piece numbered by its caps state, 0 to 2; another key with this mode takes
    // the piece numbered by the alternative layout.
    case VKBRD_REND_MODE_LABELS:
      set_label_str(labels[0], mode_piece(kc.layouts, key.indx == vkbrd_shift ? static_cast<int>(w->caps_state) : static_cast<int>(w->alt_indx)));
      count = 1;
      break;
  }
  for (int i = 0; i < count; ++i) {
    label& l = labels[static_cast<std::size_t>(i)];
    // Selection wins over the key's type. On other unselected keys the third label has a colour of
    // its own, as it has a font of its own below.
    if (key.selected != 0)
      l.colour = cfg.sel_label_color;
    else if (key.type == CONTROL_KEY)
      l.colour = cfg.ctrl_label_color;
    else
      l.colour = i < 2 ? cfg.label_color : cfg.alt_label_color;
    if (key.type == CONTROL_KEY)
      l.font = cfg.ctrl_label_font;
    else if (i == 2)
      l.font = cfg.alt_label_font;
    else
      l.font = kc.mode == VKBRD_REND_CHAR ? cfg.label_font : cfg.comb_label_font;
    // Each label is measured with its final font before any is placed, since the arranging below
    // centres the group by the sizes of its members.
    if (const int rc = calc_label_dim(l); rc < 0) return rc;
  }
  if (kc.mode == VKBRD_REND_BOTH) {
    const auto p = hor_arrange_rects(r, labels[0].r, labels[1].r);
    labels[0].r = p[0];
    labels[1].r = p[1];
  } else if (kc.mode == VKBRD_REND_BOTH_VERT) {
    const auto p = vert_arrange_rects(r, labels[0].r, labels[1].r);
    labels[0].r = p[0];
    labels[1].r = p[1];
  } else if (kc.mode == VKBRD_REND_ALL) {
    const auto p = arrange_three_rects(r, labels[0].r, labels[1].r, labels[2].r);
    for (std::size_t i = 0; i < 3; ++i) labels[i].r = p[i];
  } else if (count == 1) {
    // Covers the modes with a single label. With no label at all nothing is placed or drawn, and
    // the area goes back as read, apart from the selection colouring.
    labels[0].r = centre_rect(r, labels[0].r.w, labels[0].r.h);
  }
  for (int i = 0; i < count; ++i)
    if (const int rc = draw_label(canvas, labels[static_cast<std::size_t>(i)], r); rc < 0) return rc;
  // A mode-0 key was already inverted above; inverting it again would hide
  // the selection. On a canvas of one bit a pixel inverting cannot fail.
  if (depth == 1 && key.selected != 0 && kc.mode != VKBRD_REND_NONE) (void)HmiCanvInvColor(&canvas, 0, 0, r.w, r.h);
  if (const int rc = HmiGraphicBLTWrite(static_cast<uint32_t>(r.x), static_cast<uint32_t>(r.y), canvas.bm,
                                        static_cast<uint32_t>(r.w), static_cast<uint32_t>(r.h), 0, 0,
                                        static_cast<uint32_t>(r.w), static_cast<uint32_t>(r.h), 0, depth);
      rc < 0)
    return vkbrd_record(VKBRD_ERR_HMI, __LINE__, rc);
  return 0;
}

// Called once after a batch of keys has been written, not once for each key.
int show() {
  if (const int rc = HmiGraphicDisplay(); rc < 0) return vkbrd_record(VKBRD_ERR_HMI, __LINE__, rc);
  return 0;
}

}  // namespace

// Redraws the skin and then the keys over it. The skin must go first, because key_draw takes its
// background from the screen.
int draw(kbrd_widget* w) {
  const HmiCanv& bg = w->background;
  if (const int rc = HmiGraphicBLTWrite(static_cast<uint32_t>(w->x), static_cast<uint32_t>(w->y), bg.bm,
                                        static_cast<uint32_t>(bg.w), static_cast<uint32_t>(bg.h), 0, 0,
                                        static_cast<uint32_t>(bg.w), static_cast<uint32_t>(bg.h), 0, bg.depth);
      rc < 0)
    return vkbrd_record(VKBRD_ERR_HMI, __LINE__, rc);
  for (key_widget& key : w->keys) {
    if (const int rc = key_draw(w, key); rc < 0) return rc;
    // Remembers the look now drawn, so that draw_key can later find a key that has lost its
    // selection. A key that fails keeps its old mark.
    key.shown_selected = key.selected;
  }
  return show();
}

// Redraws just the keys that are selected now or were at the last redraw: the first need the new
// look, the second must lose the old one. Labels of other keys are left alone, so a layout switch
// needs draw instead.
int draw_key(kbrd_widget* w) {
  for (key_widget& key : w->keys) {
    if (key.selected == 0 && key.shown_selected == 0) continue;
    // The key's face comes back from the skin first, else the labels of the
    // previous look would stay under the new ones.
    const rect& at = (*w->config->keys)[static_cast<std::size_t>(key.indx)];
    const HmiCanv& bg = w->background;
    // The copy needs the key's whole face inside the skin. A key reaching past the right or bottom
    // edge gets no such copy.
    if (at.x + at.w <= bg.w && at.y + at.h <= bg.h) {
      // The same key position serves twice: as it stands for the source within the skin, and with
      // the keyboard's origin added for the place on the screen.
      if (const int rc = HmiGraphicBLTWrite(static_cast<uint32_t>(w->x + at.x), static_cast<uint32_t>(w->y + at.y),
                                            bg.bm, static_cast<uint32_t>(bg.w), static_cast<uint32_t>(bg.h),
                                            static_cast<uint32_t>(at.x), static_cast<uint32_t>(at.y),
                                            static_cast<uint32_t>(at.w), static_cast<uint32_t>(at.h), 0, bg.depth);
          rc < 0)
        return vkbrd_record(VKBRD_ERR_HMI, __LINE__, rc);
    }
    if (const int rc = key_draw(w, key); rc < 0) return rc;
    key.shown_selected = key.selected;
  }
  return show();
}
