// Formatted text: layout, drawing, measuring, touches and selection.
#include <algorithm>
#include <string>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CFormattedText.h"
#include "browser/rnm/CPositioner.h"
#include "browser/rnm/CTxtUnit.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/hmiopt/hmi_text.h"

namespace zuk::rnm {

namespace {

// Traces the failure and passes the code on; unlike text_failed() it does not store it in
// rnm_errno.
int ft_failed(int rc) {
  RNM_TRACE_FAIL();
  return rc;
}

// The cast relies on the list holding text units only, which is what add_text_unit() puts there.
CTxtUnit& unit_at(const drawable_list& list, std::size_t i) { return static_cast<CTxtUnit&>(*list[i]); }

// The lines of the paragraph `line` belongs to, in order.
std::vector<CPositioner*> paragraph_lines(CPositioner& line) {
  // Starts from the root, so that any line of the paragraph gives the same list.
  std::vector<CPositioner*> out{line.root};
  for (const auto& l : line.root->further_lines()) out.push_back(l.get());
  return out;
}

int print_factor() { return rnm_glob->scrtype == PRINT_SCREEN ? 2 : 1; }

}  // namespace

int CFormattedText::draw(Color bgrnd, CDrawWin& win) {
  if (const int rc = format.set_gc(); rc < 0) return ft_failed(rc);
  if (block) return block->draw(bgrnd, win);
  const Color back = format.color.backgrnd;
  // The background is painted line by line before the units, so that the gaps between words are
  // covered too. Nothing is painted when the colour is transparent or already lies behind the
  // text.
  if (back != bgrnd && back != COLOR_TRANSP && !units.empty()) {
    const CTxtUnit& first = unit_at(units, 0);
    const CTxtUnit& last = unit_at(units, units.size() - 1);
    if (first.posr != nullptr && last.posr != nullptr) {
      const std::vector<CPositioner*> lines = paragraph_lines(*first.posr);
      const auto from = std::find(lines.begin(), lines.end(), first.posr);
      const auto to = std::find(lines.begin(), lines.end(), last.posr);
      if (from != lines.end() && to != lines.end() && from <= to) {
        for (auto it = from; it <= to; ++it) {
          const CPositioner& line = **it;
          const int left = it == from ? first.x : line.x;
          const int right = it == to ? last.x + last.width : line.x + line.width;
          coord gx = 0;
          coord gy = 0;
          win.global_pos(static_cast<coord>(left), line.y, gx, gy);
          if (const int rc = win.draw_rect(gx, gy, right - left, line.height, back, nullptr); rc < 0) {
            return ft_failed(rc);
          }
        }
      }
    }
    // From here on the units are told that the text's own colour lies behind them.
    bgrnd = back;
  }
  for (const auto& u : units) {
    if (const int rc = u->draw(bgrnd, win); rc < 0) return ft_failed(rc);
  }
  return 0;
}

int CFormattedText::position(coord px, coord py, coord pwidth) {
  if (const int rc = format.set_gc(); rc < 0) return ft_failed(rc);
  if (block) {
    const int bottom = block->position(px, py, pwidth);
    if (bottom < 0) return ft_failed(bottom);
    // The box does the layout; its geometry is copied so that callers can read it from the text.
    x = block->x;
    y = block->y;
    x_glob = block->x_glob;
    y_glob = block->y_glob;
    width = block->width;
    height = block->height;
    return bottom;
  }
  width = pwidth;
  if (!units.empty() && unit_at(units, 0).get_br() == 0 && posr != nullptr) {
    // The indent is a percentage of the width: 10 at a width of 200 gives 20. A text whose first
    // unit carries a break does not set the format here.
    posr->set_new_format(format.align, pwidth * format.indent / 100, pwidth);
  }
  // A unit split in two puts its rest right after itself: walk by index.
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (const int rc = units[i]->position(px, py, pwidth); rc < 0) return ft_failed(rc);
  }
  // Empty text ends where it starts: the bottom returned is never the
  // sentinel, which the caller would read as an error code.
  int top = COORD_MAX;
  int bottom = units.empty() ? py : -COORD_MAX;
  for (const auto& u : units) {
    const auto& unit = static_cast<const CTxtUnit&>(*u);
    if (unit.posr != nullptr) {
      const CPositioner& line = *unit.posr;
      top = std::min<int>(top, line.y);
      // The bottom covers the whole line, which can be taller than this text because of other
      // content on it.
      bottom = std::max(bottom, line.y + line.height);
    }
    bottom = std::max(bottom, unit.y + unit.height);
    // A line whose y is still -1 gives no usable top, so the unit's own y is taken.
    if (top == -1) top = unit.y;
  }
  if (!units.empty()) {
    y = top;
    height = bottom - top;
  }
  return bottom;
}

void CFormattedText::update_global_pos(coord par_x_glob, coord par_y_glob) {
  CDrawable::update_global_pos(par_x_glob, par_y_glob);
  if (block) {
    // position() gave the text the box's own x and y, so both are moved by the same parent offset,
    // not one inside the other.
    block->update_global_pos(par_x_glob, par_y_glob);
    return;
  }
  for (const auto& u : units) u->update_global_pos(x_glob, y_glob);
}

int8_t CFormattedText::unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) {
  // With a box, units is empty and only the base class answers.
  for (const auto& u : units) {
    if (const int8_t answer = u->unset_old_focus(new_focus, old_focus); answer != 0) return answer;
  }
  return CDrawable::unset_old_focus(new_focus, old_focus);
}

int CFormattedText::set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) {
  if (out_focus != nullptr) *out_focus = nullptr;
  if (anch_flag == 0 || param.type != FOCUS_BY_COORD) return 0;
  // The anchor the text lies in reports its own focus element: a hit only
  // needs to be non-null, so the text reports itself.
  auto* const self = reinterpret_cast<rnm_focus_element*>(this);
  if (block) {
    // A throwaway element, so that the box's focus handling has something to write to; only
    // whether it was hit counts.
    rnm_focus_element probe{};
    rnm_focus_element* found = nullptr;
    block->shared_set_focus(param, win, posr, probe, 0, &found);
    if (out_focus != nullptr && found != nullptr) *out_focus = self;
    return 0;
  }
  for (const auto& u : units) {
    if (static_cast<const CTxtUnit&>(*u).hit(param, win)) {
      if (out_focus != nullptr) *out_focus = self;
      return 0;
    }
  }
  return 0;
}

int CFormattedText::select() {
  // Each call toggles the selection. A box handles it on its own; otherwise the format's colours
  // are inverted and each unit is marked for a new rendering.
  selected = selected != 0 ? 0 : 1;
  if (block) return block->select();
  format.inverse();
  for (auto& u : units) static_cast<CTxtUnit&>(*u).rerender_text = 1;
  return 0;
}

coord CFormattedText::get_left() const {
  if (block) return block->get_left();
  if (units.empty()) return x;
  // Starts beyond any real value, so that the first unit's edge replaces it.
  int left = COORD_MAX;
  for (const auto& u : units) left = std::min<int>(left, u->get_left());
  return left;
}

coord CFormattedText::get_right() const {
  if (block) return block->get_right();
  if (units.empty()) return x + width;
  int right = -COORD_MAX;
  for (const auto& u : units) right = std::max<int>(right, u->get_right());
  return right;
}

int CFormattedText::min_max_width(::min_max_width& mmw) {
  mmw.br_before = mmw.br_after = 0;
  const uint16_t w = format.width;
  // The two top bits of a width tell its kind: 0 is a size in pixels, which fixes both limits
  // without measuring the text.
  if (w != 0xFFFF && (w >> 14) == 0) {
    mmw.min_width = mmw.max_width = w;
    return 0;
  }
  const int rc = block ? block->min_max_width(mmw) : group_min_max_width(units, mmw);
  if (rc < 0) return ft_failed(rc);
  // Measuring the units can set the break flags, which are not passed on for the text as a whole.
  mmw.br_before = mmw.br_after = 0;
  if (w != 0xFFFF && (w >> 14) == 1) {
    // Kind 1 is a percentage, so the surroundings must be wider than the content: 0x4032 is 50
    // percent, and a content of 100 needs 200. Zero percent gives 0 rather than a division by
    // zero, and results are capped at 0xFFFF.
    const unsigned p = w & 0x3FFF;
    const auto scale = [p](uint16_t v) {
      return p == 0 ? uint16_t{0} : static_cast<uint16_t>(std::min<unsigned>(v * 100u / p, 0xFFFF));
    };
    mmw.min_width = scale(mmw.min_width);
    mmw.max_width = scale(mmw.max_width);
  }
  return 0;
}

// Measures with the font that is currently set; set_gc() is not called here, so the caller has to
// do it first.
int CFormattedText::text_min_max_width(std::string_view text, ::min_max_width& mmw) {
  mmw.br_before = mmw.br_after = 0;
  if (text.empty() || text == "\n") {
    mmw.min_width = mmw.max_width = 0;
    mmw.br_after = 1;
    return 0;
  }
  // An indent of 100 or more would make the divisor below zero or negative, so it counts as none.
  const int indent = format.indent > 99 ? 0 : format.indent;
  const int one = HmiTextGetTextWidth(1, 0);
  if (one < 0) {
    rnm_glob->err.u32_errcode = static_cast<int16_t>(one);
    return ft_failed(RNM_ERR_TEXT_WIDTH);
  }
  int min_w = one * print_factor();
  int widest = 0;
  std::size_t from = 0;
  // Running up to and including the size lets a text that ends in a line feed give one more, empty
  // line. "ab\ncd" is measured from 0 and from 3, and from 6 the loop ends.
  while (from <= text.size()) {
    const std::size_t nl = std::min(text.find('\n', from), text.size());
    std::string line(text.substr(from, nl - from));
    // Non-breaking spaces are measured as plain ones.
    std::replace(line.begin(), line.end(), '\xA0', ' ');
    HmiTE te{};
    if (const int rc = HmiCanvTE(line.c_str(), static_cast<int16_t>(std::min<std::size_t>(line.size(), 0x7FFF)), &te,
                                 rnm_glob->scrtype == PRINT_SCREEN ? 1 : 0);
        rc < 0) {
      rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
      return ft_failed(RNM_ERR_TEXT_WIDTH);
    }
    // Widens the line so that the text still fits beside the indent: 90 with an indent of 10
    // percent needs 100.
    widest = std::max(widest, te.w * 100 / (100 - indent));
    from = nl + 1;
  }
  const int max_w = widest + 1;
  // The minimum starts as one character's width and must not exceed the maximum, which can be
  // smaller for a very narrow text.
  if (max_w < min_w) min_w = max_w;
  mmw.min_width = static_cast<uint16_t>(std::clamp(min_w, 0, 0xFFFF));
  mmw.max_width = static_cast<uint16_t>(std::clamp(max_w, 0, 0xFFFF));
  return 0;
}

}  // namespace zuk::rnm
