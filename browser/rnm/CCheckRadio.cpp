/*
 * Shows a check box or radio button as an icon of fixed size whose state is looked up in the
 * variable library at each drawing, not stored in the widget. Construction goes through the shared
 * input base, which hands the kind's own bytes to load_specific. A check box also enters its input
 * in the global group for its variable, and the destructor takes it out again, since the groups
 * hold plain pointers into the base. Drawing asks icon_index for the picture, and that in turn
 * asks checked for the state.
 */
#include "browser/rnm/CCheckRadio.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CPositioner.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_icons.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "utils/common/sep_list.h"
#include "varlib/logic/valref.h"
#include "varlib/varlib.h"

namespace zuk::rnm {

namespace {

constexpr uint16_t kCheckBaseline = 9;

int check_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

// The check-box group of `name`, made when missing.
var_name_ref& group_of(const std::string& name) {
  auto& groups = rnm_glob->cb_vars;
  // Boxes with the same variable name share one group, so the name is the key and is not added
  // twice.
  const auto it = std::find_if(groups.begin(), groups.end(), [&](const var_name_ref& g) { return g.name == name; });
  if (it != groups.end()) return *it;
  var_name_ref& g = groups.emplace_back();
  g.name = name;
  return g;
}

}  // namespace

CCheckRadio::~CCheckRadio() {
  // Without a base the construction failed before any registration. Otherwise the base is still
  // alive here, and its input's address is removed from each group; a radio button simply matches
  // nothing.
  if (!base) return;
  const rnm_input* const input = &base->input();
  for (var_name_ref& g : rnm_glob->cb_vars) std::erase(g.inputs, input);
}

int CCheckRadio::load_specific(const CUnit* widget, const uint8_t* buf, rnm_input* /*input*/, CInpBase* /*base*/) {
  // The widget is the one under construction; the loader's reader hands it
  // over as a plain unit.
  auto* self = const_cast<CCheckRadio*>(dynamic_cast<const CCheckRadio*>(widget));
  if (self != nullptr) self->fastkey = static_cast<int8_t>(buf[0]);
  return 0;
}

std::unique_ptr<CCheckRadio> CCheckRadio::ctor(CPositioner* par_posr, int8_t nanch_flag) {
  record_last_object(clss);
  auto self = rnm_alloc<CCheckRadio>();
  if (!self) return nullptr;
  self->anch_flag = nanch_flag;
  self->base = CInpBase::ctor(par_posr, load_specific, self.get(), 1, 0, nullptr, nullptr);
  if (!self->base) return nullptr;
  // Named again because the construction of the base came in between.
  record_last_object(clss);
  const int xh = self->base->format.x_height();
  if (xh < 0) {
    check_failed(xh);
    return nullptr;
  }
  self->CUnit::ctor(kCheckBaseline, static_cast<uint16_t>(xh), self->base->format.valign, par_posr);
  const rnm_input& in = self->base->input();
  if (in.type == INP_CHECKBOX) {
    // A check box keeps its state as an element in a list held in text, so the variable has to be
    // a string. Radio buttons are not tested here.
    if (VarlibGetType(in.scope, in.varname.c_str()) != TML_VAR_STRING) {
      check_failed(RNM_ERR_CHECKBOX_VAR_TYPE);
      return nullptr;
    }
    try {
      group_of(in.varname).inputs.push_back(&in);
    } catch (const std::bad_alloc&) {
      check_failed(RNM_ERR_MEMORY);
      return nullptr;
    }
  }
  return self;
}

// Gives 1, 0 or a negative code. A radio button is on when the variable equals its value; a check
// box is on when its value is among the variable's elements. With elements a and b, a box of value
// b is found at index 1 and is on.
int CCheckRadio::checked() {
  const rnm_input& in = base->input();
  std::string value;
  try {
    if (VarlibIsValrefSpecified(&in.value)) {
      const auto v = VarlibValref(&in.value, in.scope);
      if (!v) return check_failed(RNM_ERR_VARLIB);
      // A value that is specified but evaluates to empty is never checked, unlike a missing value,
      // which goes on as an empty string.
      if (v->size() == 0) return 0;
      value = v->str();
    }
    valref var;
    if (VarlibValrefSet(&var, VALREF_VARNAME, in.varname.c_str(), 0) < 0) return check_failed(RNM_ERR_MEMORY);
    if (VarlibGetType(in.scope, in.varname.c_str()) == TML_VAR_ERROR) return check_failed(RNM_ERR_VARLIB);
    const auto s = VarlibValref(&var, in.scope);
    if (!s) return check_failed(RNM_ERR_VARLIB);
    const std::string_view text = s->view();
    if (in.type == INP_RADIO) return text == value ? 1 : 0;
    // A box without a value stands for an empty element.
    return sep_list_find(text, value) >= 0 ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return check_failed(RNM_ERR_MEMORY);
  }
}

int CCheckRadio::icon_index() {
  const int chk = checked();
  if (chk < 0) return chk;
  // The icon tables must follow this order: 0 to 3 for check boxes, 4 to 7 for radio buttons. A
  // checked, focused radio button gives 1 + 2 + 4 = 7.
  return chk + (base->focus_info.focused != 0 ? 2 : 0) + (base->input().type == INP_RADIO ? 4 : 0);
}

int CCheckRadio::draw(Color bgrnd, CDrawWin& win) {
  if (inside_win(win) == 0) return CUnit::draw(bgrnd, win);
  const bool colour = rnm_glob->c_mode == COLOR_SCR;
  if (has_canvas()) {
    clear_canvas(0);
  } else if (const int rc = init_canvas(colour ? 8 : 1); rc < 0) {
    return check_failed(rc);
  }
  const int index = icon_index();
  // Returned as it is, because checked() has already recorded the failure.
  if (index < 0) return index;
  if (!has_canvas()) return 0;
  const auto at = static_cast<std::size_t>(index);
  HmiCanvBmp(&canvas, colour ? icons_color[at].data() : icons_mono[at].data());
  const Color icon_bg = colour ? COLOR_WHITE : ICON_MONO_BACKGROUND;
  const Color fmt_bg = base->format.color.backgrnd;
  // The icon's own background is recoloured to that of the format, unless they are equal or the
  // format is transparent and gives no colour to use.
  if (fmt_bg != icon_bg && fmt_bg != COLOR_TRANSP) {
    if (HmiCanvReplColor(&canvas, icon_bg, fmt_bg, 0, 0, ICON_WIDTH, ICON_HEIGHT) < 0)
      return check_failed(RNM_ERR_RENDERING);
  }
  return CUnit::draw(bgrnd, win);
}

// The offered position is ignored: the line positioner places the unit. The size must be set
// before add_unit, and `y` is read only after it.
int CCheckRadio::position(coord /*px*/, coord /*py*/, coord /*pwidth*/) {
  width = ICON_WIDTH;
  height = ICON_HEIGHT;
  if (posr != nullptr) {
    posr->set_new_format(base->format.align, -1, -1);
    const int rc = posr->add_unit(*this);
    if (rc < 0) return check_failed(rc);
    if (rc == 0) return check_failed(RNM_ERR_LINE_WIDTH);
  }
  return y + ICON_HEIGHT;
}

int CCheckRadio::set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) {
  *out_focus = nullptr;
  // A coordinate search here only reports a hit and does not mark the focus. The bounds are
  // half-open: with x 10 and width 20, 29 hits and 30 does not. With `anch_flag` clear, the search
  // falls through to the shared routine.
  if (anch_flag != 0 && param.type == FOCUS_BY_COORD) {
    coord lx = 0;
    coord ly = 0;
    win.local_pos(param.param.coord.x, param.param.coord.y, lx, ly);
    if (x <= lx && lx < x + width && y <= ly && ly < y + height) *out_focus = &base->focus_info;
    return 0;
  }
  if (param.type == FOCUS_BY_KEY) {
    if (param.param.key == fastkey) {
      // Unlike a coordinate hit, a matching key marks the focus at once.
      base->focus_info.focused = 1;
      *out_focus = &base->focus_info;
    }
    return 0;
  }
  return shared_set_focus(param, win, base->posr, base->focus_info, 1, out_focus);
}

int CCheckRadio::select() {
  base->select();
  return 0;
}

int CCheckRadio::min_max_width(::min_max_width& mmw) {
  // The icon cannot shrink or stretch, so both widths are equal, and it forces no line break
  // around itself.
  mmw.min_width = mmw.max_width = ICON_WIDTH;
  mmw.br_before = mmw.br_after = 0;
  return 0;
}

}  // namespace zuk::rnm
