/*
 * Loads the record shared by all input widgets and then serves the widget through its base:
 * initial variable value, frame, size and text handlers. The widget and this object refer to each
 * other by plain pointers, and the global inputs list holds another, which the destructor removes.
 * Loading follows the record's byte order strictly, each step starting where the one before ended.
 * A base built without loading has no widget, so its text, sizing and measuring methods do
 * nothing.
 */
#include "browser/rnm/CInpBase.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <string>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CInline.h"
#include "browser/rnm/CLoader.h"
#include "browser/rnm/CPositioner.h"
#include "browser/rnm/CTxtUnit.h"
#include "browser/rnm/CUnit.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_readers.h"
#include "browser/rnm/rnm_utils.h"
#include "browser/tmlparse/css_palette.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "varlib/logic/valref.h"
#include "varlib/varlib.h"

namespace zuk::rnm {

namespace {

// Type, read-only flag.
constexpr std::size_t kInputHead = 2;
// Style, width and colour, one byte each.
constexpr std::size_t kBorder = 3;
// The widget's own part takes two bytes, skipped whether or not a callback reads them.
constexpr std::size_t kSpecific = 2;

int base_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

struct bevel_colors {
  Color light1, dark1, light2, dark2;
};

// The greys of a button's bevel, as palette entries unless the screen is
// true colour; converted once.
const bevel_colors& bevel() {
  // Built on the first call and kept, so the terminal's capabilities must be known before any
  // button is framed.
  static const bevel_colors colors = [] {
    constexpr uint32_t kGreys[] = {0xF0F0F0, 0x303030, 0xE0E0E0, 0x707070};
    bevel_colors c{};
    Color* out[] = {&c.light1, &c.dark1, &c.light2, &c.dark2};
    const bool true_colour = (terminal_info.capabilities & HW_TRUE_COLOR_SCR) != 0;
    // The table and the output pointers run in the same order. In a grey all three channels are
    // equal, so the low byte is enough for true colour: 0xE0E0E0 gives 0xE0.
    for (std::size_t i = 0; i < 4; ++i)
      *out[i] = true_colour ? static_cast<Color>(kGreys[i] & 0xFF) : css_rgb2palette(kGreys[i]);
    return c;
  }();
  return colors;
}

}  // namespace

border_prop read_border(std::span<const uint8_t> rec, std::size_t at) {
  border_prop b;
  b.border_style = static_cast<BorderStyle>(static_cast<int8_t>(rec[at]));
  b.width = rec[at + 1];
  b.color = static_cast<Color>(rec[at + 2]);
  return b;
}

// A text "ab" at 5 has its NUL at 7, so the result is 8; an empty text moves on by one byte. A
// start at or past the end, npos included, gives npos.
std::size_t read_cstr(std::span<const uint8_t> rec, std::size_t at, std::string& out) {
  if (at >= rec.size()) return std::string::npos;
  const auto nul = std::find(rec.begin() + static_cast<std::ptrdiff_t>(at), rec.end(), uint8_t{0});
  if (nul == rec.end()) return std::string::npos;
  const auto end = static_cast<std::size_t>(nul - rec.begin());
  out.assign(reinterpret_cast<const char*>(rec.data() + at), end - at);
  return end + 1;
}

// The five references are set to unspecified at once, so the destructor can free them even if no
// record was ever read. The input counts as read-only until a record says otherwise.
CInpBase::CInpBase() {
  focus_info.type = RNM_INPUT;
  focus_info.focused = 0;
  rnm_input& in = input();
  in.scope = rnm_glob->scope;
  in.readonly = 1;
  for (valref* v : {&in.value, &in.equal, &in.not_equal, &in.input_min, &in.input_max})
    VarlibValrefSet(v, VALREF_UNSPECIFIED, nullptr, 0);
}

CInpBase::~CInpBase() {
  std::erase(rnm_glob->inputs, this);
  rnm_input& in = input();
  // Only an alias: the object belongs to the baddata member, which is destroyed after this body.
  in.baddata = nullptr;
  for (valref* v : {&in.value, &in.equal, &in.not_equal, &in.input_min, &in.input_max}) VarlibValrefFree(v);
}

std::unique_ptr<CInpBase> CInpBase::ctor(CPositioner* nposr, LoadSpecificFunc load_specific, CUnit* widget,
                                         int load_flag, int load_only_specific, SetInputText nset_input_text,
                                         LockInputText nlock_input_text) {
  record_last_object(clss);
  auto self = rnm_alloc<CInpBase>();
  if (!self) return nullptr;
  self->posr = nposr;
  // Returns before the widget and its handlers are stored, leaving inp null.
  if (load_flag == 0) return self;
  self->focus_info.ptr = widget;
  self->inp = widget;
  self->focus_info.ptr2 = self.get();
  self->set_input_text = nset_input_text;
  self->lock_input_text = nlock_input_text;
  CLoader* loader = rnm_glob->loader.get();
  const uint8_t* at = loader != nullptr ? loader->get_bin_data() : nullptr;
  if (at == nullptr) return nullptr;
  // In this mode the callback gets the start of the record, not the position after the shared
  // fields, and type, variable and references keep their defaults. Width and height are copied
  // afterwards, so that they pick up a format the callback may have filled in.
  if (load_only_specific != 0) {
    if (load_specific != nullptr) {
      if (const int rc = load_specific(widget, at, &self->input(), self.get()); rc < 0) {
        base_failed(rc);
        return nullptr;
      }
    }
    self->width = self->format.width;
    self->height = self->format.height;
    return self;
  }
  // A loader position before the data counts as size 0, which read_record rejects as a loader
  // error.
  const std::size_t size = loader->p >= at ? static_cast<std::size_t>(loader->p - at) : 0;
  if (self->read_record(at, size, load_specific) < 0) return nullptr;
  if (loader->state == LDR_ST_BADDATA) {
    self->baddata = CBaddata::ctor();
    if (!self->baddata) return nullptr;
    self->input().baddata = self->baddata.get();
  }
  return self;
}

// The order is fixed: end offset, type, read-only flag, two looks, the widget's two bytes,
// variable name, formatter, five references, alternative text. The type is at 2 and the flag at 3,
// so the looks begin at 4.
int CInpBase::read_record(const uint8_t* data, std::size_t size, LoadSpecificFunc load_specific) {
  const std::span<const uint8_t> rec(data, size);
  // The record starts after its two-byte end offset.
  std::size_t pos = 2;
  if (size < pos + kInputHead) return base_failed(RNM_ERR_LOADER);
  const auto type = static_cast<int8_t>(rec[pos]);
  // The range is checked before the cast to InputType; the byte is taken as signed, so values from
  // 0x80 up are refused as negative.
  if (type < 0 || type > INP_SIGNATURE) return base_failed(RNM_ERR_RUNTIME);
  rnm_input& in = input();
  in.type = static_cast<InputType>(type);
  in.readonly = static_cast<int8_t>(rec[pos + 1]);
  pos += kInputHead;
  const int after = read_look(rec, pos);
  if (after < 0) return base_failed(after);
  pos = static_cast<std::size_t>(after);
  // Set before the callback runs, so that the widget can replace the sizes taken from the format.
  width = format.width;
  height = format.height;
  if (size < pos + kSpecific) return base_failed(RNM_ERR_LOADER);
  if (load_specific != nullptr) {
    if (const int rc = load_specific(inp, data + pos, &in, this); rc < 0) return base_failed(rc);
  }
  pos += kSpecific;
  // Copying texts may run out of memory; the exception is turned into a code here, as callers test
  // only for negative results.
  try {
    for (std::string* s : {&in.varname, &in.formatter}) {
      pos = read_cstr(rec, pos, *s);
      if (pos == std::string::npos) return base_failed(RNM_ERR_LOADER);
    }
    for (valref* v : {&in.value, &in.equal, &in.not_equal, &in.input_min, &in.input_max}) {
      const int used = read_valref(rec, pos, v);
      if (used < 0) return base_failed(used);
      pos += static_cast<std::size_t>(used);
    }
    pos = read_cstr(rec, pos, in.alt);
    if (pos == std::string::npos) return base_failed(RNM_ERR_LOADER);
  } catch (const std::bad_alloc&) {
    return base_failed(RNM_ERR_MEMORY);
  }
  return 0;
}

// Reads the normal format and border, then the focused pair. If the first format uses 10 bytes
// from 4, its border is at 14 to 16 and the second format starts at 17. Errors are returned
// without being recorded; read_record does that.
int CInpBase::read_look(std::span<const uint8_t> rec, std::size_t at) {
  for (int which = 0; which < 2; ++which) {
    CTxtFormat& f = which == 0 ? format : format_infocus;
    // A subspan starting past the end would be undefined, so the start is capped and the format
    // reader gets an empty span instead.
    const int used = f.load(rec.subspan(std::min(at, rec.size())));
    if (used < 0) return used;
    at += static_cast<std::size_t>(used);
    if (rec.size() < at + kBorder) return RNM_ERR_LOADER;
    (which == 0 ? border : border_infocus) = read_border(rec, at);
    at += kBorder;
  }
  return static_cast<int>(at);
}

// An input without a variable has nothing to set. A specified value is copied into the variable;
// otherwise null is written in its place.
int CInpBase::init_value() {
  const rnm_input& in = input();
  if (in.varname.empty()) return 0;
  if (VarlibIsValrefSpecified(&in.value)) {
    const int rc = VarlibValref2Var(&in.value, in.varname.c_str(), in.scope);
    if (rc < 0) RNM_TRACE_FAIL();
    return rc < 0 ? rc : 0;
  }
  if (VarlibWrite(in.scope, in.varname.c_str(), nullptr) != 0) return base_failed(RNM_ERR_VARLIB);
  return 0;
}

int CInpBase::render_frame(CInline& cntr, CDrawWin& win) {
  const bool focused = focus_info.focused != 0;
  const border_prop& b = focused ? border_infocus : border;
  coord gx = 0;
  coord gy = 0;
  win.global_pos(cntr.x, cntr.y, gx, gy);
  // Comes before the border test, so a focused input without any border still has its area passed
  // on for refresh.
  if (focused) HmiGraphicSetScreen_refresh(gx, gy, cntr.width, cntr.height);
  // The larger of the two widths decides, so an input with a border in just one state goes on to
  // the frame code in both.
  if (get_max_frame() == 0) return 0;
  const InputType type = focus_info.focusElements.input.type;
  // On a colour screen submit and reset buttons get a bevel of two nested frames, and the border
  // from the record is not used. Focus swaps light and dark, which makes the button look pressed.
  if ((type == INP_SUBMIT || type == INP_RESET) && (terminal_info.capabilities & HW_COLOR_SCR) != 0) {
    const bevel_colors& c = bevel();
    const coord w = cntr.width;
    const coord h = cntr.height;
    int rc = focused ? win.render_3d_frame(gx, gy, w, h, c.dark1, c.light1)
                     : win.render_3d_frame(gx, gy, w, h, c.light1, c.dark1);
    if (rc < 0) return rc;
    // The second frame lies one pixel further in on each side: a button 40 wide gets an inner
    // frame of 38.
    const auto x1 = gx + 1;
    const auto y1 = gy + 1;
    const auto w1 = w - 2;
    const auto h1 = h - 2;
    rc = focused ? win.render_3d_frame(x1, y1, w1, h1, c.dark2, c.light2)
                 : win.render_3d_frame(x1, y1, w1, h1, c.light2, c.dark2);
    return rc < 0 ? rc : 0;
  }
  const int rc = win.render_frame(gx, gy, cntr.width, cntr.height, b.width, b.border_style, b.color);
  return rc < 0 ? rc : 0;
}

// The list keeps a plain pointer to this object, valid because the destructor removes it.
int CInpBase::join_inputs() {
  try {
    rnm_glob->inputs.push_back(this);
  } catch (const std::bad_alloc&) {
    return base_failed(RNM_ERR_MEMORY);
  }
  return 0;
}

int CInpBase::set_text(const char* text) {
  if (inp == nullptr || set_input_text == nullptr) return 0;
  return set_input_text(inp, text);
}

int CInpBase::lock_text(int lock) {
  if (inp != nullptr && lock_input_text != nullptr) lock_input_text(inp, static_cast<int8_t>(lock));
  return 0;
}

int CInpBase::min_max_width(::min_max_width& mmw) const {
  if (inp != nullptr) inline_min_max_width(width, *inp, 8, 64, mmw);
  return 0;
}

// Treats the recorded size as a minimum, then limits the width to the line. The order matters:
// growing after the limit could push the widget past the line's end.
int CInpBase::position(coord w, uint8_t txt_unit) {
  if (inp == nullptr) return 0;
  CUnit& unit = *inp;
  // Text units also need their fixed size updated with each change; for any other widget the cast
  // gives null and those steps are skipped.
  auto* text_unit = txt_unit != 0 ? dynamic_cast<CTxtUnit*>(&unit) : nullptr;
  if (posr != nullptr) posr->set_new_format(format.align, -1, -1);
  const auto resolve = [](coord ref, uint16_t len, int32_t limit) {
    const int v = calculate_length_value(ref, 0, len);
    return static_cast<coord>(std::min<int32_t>(v, limit));
  };
  const int16_t nw = resolve(w, width, g_HmiDisplayResolutionX);
  // A request of 120 widens a unit of 90, while a request of 60 leaves it at 90.
  if (nw > unit.width) {
    unit.width = nw;
    if (text_unit != nullptr) text_unit->set_fixed_width(nw);
  }
  if (posr != nullptr) {
    const CPositioner* root = posr->root;
    const auto& lines = root->further_lines();
    // The current line is the last of the further lines, or the root itself while there are none.
    // With a width of 300 and an indent of 20, a unit of 300 shrinks to 280.
    const CPositioner* last = lines.empty() ? root : lines.back().get();
    const auto room = last->width - last->indent;
    if (unit.width > room) {
      unit.width = room;
      if (text_unit != nullptr) text_unit->set_fixed_width(room);
    }
  }
  const int16_t nh = resolve(static_cast<int16_t>(g_HmiDisplayResolutionY), height, g_HmiDisplayResolutionY);
  if (nh > unit.height) {
    // The baseline moves to the new bottom edge along with the height.
    unit.set_baseline(static_cast<uint16_t>(nh));
    unit.height = nh;
    if (text_unit != nullptr) text_unit->set_fixed_height(nh);
  }
  // The qualified call skips the widget's own override, which would recurse if it came through
  // here.
  return unit.CUnit::position(-1, -1, -1);
}

}  // namespace zuk::rnm
