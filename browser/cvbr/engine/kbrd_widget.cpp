/*
 * Turns touches, keys and time-outs into result codes. The constructor binds configuration and
 * languages, loads the skin, sizes the drawing buffer and draws once; kbrd_widget_run then waits
 * for events, passes touches to focus and redraws before it answers them. Both focus and
 * switch_layout change the caps and alternative state, and set_layout_index must follow, because
 * characters and labels are looked up by the index it derives.
 */
#include "browser/cvbr/engine/kbrd_widget.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>

#include "browser/cvbr/engine/vkbrd.h"
#include "browser/cvbr/engine/vkbrd_errors.h"
#include "peripherals/keypad/keypad.h"
#include "peripherals/peripheral/peripheral.h"
#include "platforms/terminal/async/async_per.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "utils/common/var_text_reader.h"

namespace {

// Keyboard, touch screen and timer channels.
constexpr uint32_t kWaitMask = 67;
// The flags lie above the low byte, which holds the character or key code: 'A' comes back as
// 0x1041.
constexpr int kResChar = 0x1000;
constexpr int kResKey = 0x2000;
constexpr int kResTimeout = 0x4000;
constexpr int kTouchDoubleStop = 254;
constexpr int kSkinNameMax = 81;

}  // namespace

// Goes by position in the key enumeration, so moving an enumerator can change a key's type without
// any error. What is neither before vkbrd_prev, up to vkbrd_cancel nor the space counts as a
// layout switch.
vkbrd_key_type key_type_of(int index) {
  if (index < vkbrd_prev) return REGULAR_KEY;
  if (index <= vkbrd_cancel) return CONTROL_KEY;
  if (index == vkbrd_space) return SPACE_KEY;
  return LAYOUT_SWITCH_KEY;
}

int get_key_code(int index) {
  switch (index) {
    case vkbrd_prev: return KEY_UP;
    case vkbrd_bs: return KEY_STOP;
    case vkbrd_next: return KEY_DOWN;
    case vkbrd_enter: return KEY_ENTER;
    case vkbrd_cancel: return KEY_CANCEL;
    default: return 0;
  }
}

int get_key_char(const lang_config& lang, int index, int layout) {
  if (index < 0 || index >= vkbrd_max || layout < 0) return -1;
  const std::string_view text = lang.keys[static_cast<std::size_t>(index)].layouts;
  if (static_cast<std::size_t>(layout) >= text.size()) return -1;
  // Read as unsigned, or characters above 127 could turn negative and be taken for a missing one.
  const auto c = static_cast<unsigned char>(text[static_cast<std::size_t>(layout)]);
  return c == ' ' ? -1 : c;
}

// Caps adds 1 and each alternative step adds 2, so caps with alternative 1 gives layout 3. Shifted
// and locked caps give the same layout; they differ in what focus does after a character.
void set_layout_index(kbrd_widget* widget) {
  widget->layout_indx = static_cast<int8_t>((widget->caps_state != CAPS_OFF ? 1 : 0) + 2 * widget->alt_indx);
}

// Shift goes from off to shifted to locked and back to off. Alt counts up to the language's
// alt_max and then returns to 0.
void switch_layout(kbrd_widget* widget, int key) {
  switch (key) {
    case vkbrd_shift:
      widget->caps_state = static_cast<caps_lock_state>((widget->caps_state + 1) % 3);
      break;
    case vkbrd_alt:
      widget->alt_indx = static_cast<int8_t>(widget->alt_indx >= widget->lang->alt_max ? 0 : widget->alt_indx + 1);
      break;
    case vkbrd_lng: {
      widget->caps_state = CAPS_OFF;
      widget->alt_indx = 0;
      // With no language enabled the current one stays.
      for (int step = 1; step <= LANG_MAX; ++step) {
        // Starts at the language after the current one and wraps round; the last step comes back
        // to the current one, so a sole enabled language finds itself.
        const int next = (widget->lang_indx + step) % LANG_MAX;
        if (widget->lang_enabled[static_cast<std::size_t>(next)] != 0) {
          widget->lang_indx = static_cast<int16_t>(next);
          widget->lang = vkbrd_lang_list[static_cast<std::size_t>(next)].config;
          break;
        }
      }
      break;
    }
    default:
      return;
  }
  set_layout_index(widget);
}

// Starts from English as the current language, though not as an enabled one. The first item
// replaces it if it names a known language; later items are just enabled.
void kbrd_select_languages(kbrd_widget* widget, const char* languages) {
  widget->lang_enabled = {};
  widget->lang_indx = LANG_ENGL;
  widget->lang = vkbrd_lang_list[LANG_ENGL].config;
  std::string_view rest = languages != nullptr ? languages : "";
  for (bool first = true;; first = false) {
    const std::size_t end = rest.find(';');
    const std::string_view item = rest.substr(0, end);
    int found = -1;
    for (const lang_list_item& l : vkbrd_lang_list) {
      const std::string_view name = l.name;
      // An item matches a name that begins with it, and the first such entry in the list wins. An
      // empty item would match any name, hence the check.
      if (!item.empty() && item.size() <= name.size() && name.substr(0, item.size()) == item) {
        found = l.id;
        break;
      }
    }
    if (found >= 0) widget->lang_enabled[static_cast<std::size_t>(found)] = 1;
    if (first && found >= 0) {
      widget->lang_indx = static_cast<int16_t>(found);
      // The language's id is used as an index here, so the list must be ordered by id.
      widget->lang = vkbrd_lang_list[static_cast<std::size_t>(found)].config;
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

// Returns 1 with the result filled in, or 0 when the point hits no key or the key has no character
// in this layout.
int focus(kbrd_widget* widget, int16_t x, int16_t y, key_focus_res* res) {
  *res = {};
  const vkbrd_key_rects& rects = *widget->config->keys;
  for (key_widget& key : widget->keys) {
    const rect& r = rects[static_cast<std::size_t>(key.indx)];
    // The right and bottom edges are outside, so two adjoining keys never both claim a point.
    if (x < r.x || x >= r.x + r.w || y < r.y || y >= r.y + r.h) continue;
    if (widget->focused != nullptr && widget->focused != &key) widget->focused->selected = 0;
    key.selected = 1;
    widget->focused = &key;
    switch (key.type) {
      case REGULAR_KEY: {
        const int c = get_key_char(*widget->lang, key.indx, widget->layout_indx);
        if (c < 0) return 0;
        *res = {FOCUS_CHAR, c};
        // A single shift lasts for one character, a lock stays. The character was looked up above,
        // before the layout changes.
        if (widget->caps_state == CAPS_SHIFTED) widget->caps_state = CAPS_OFF;
        widget->alt_indx = 0;
        set_layout_index(widget);
        break;
      }
      case SPACE_KEY:
        *res = {FOCUS_CHAR, ' '};
        if (widget->caps_state == CAPS_SHIFTED) widget->caps_state = CAPS_OFF;
        widget->alt_indx = 0;
        set_layout_index(widget);
        break;
      case CONTROL_KEY:
        *res = {FOCUS_KEY_CODE, get_key_code(key.indx)};
        break;
      case LAYOUT_SWITCH_KEY:
        switch_layout(widget, key.indx);
        *res = {FOCUS_LAYOUT, key.indx};
        break;
    }
    return 1;
  }
  return 0;
}

// The widget is held by a unique_ptr until the end, so each early return frees it together with a
// skin already loaded.
kbrd_widget* kbrd_widget_ctor(int16_t x, int16_t y) {
  std::unique_ptr<kbrd_widget> w(new (std::nothrow) kbrd_widget);
  if (!w) {
    vkbrd_record(VKBRD_ERR_ALLOC, __LINE__);
    return nullptr;
  }
  w->config = vkbrd_current_config();
  if (w->config == nullptr) {
    vkbrd_record(VKBRD_ERR_CONFIG, __LINE__);
    return nullptr;
  }
  char languages[256] = {};
  if (!common_read_var_text(var_scope_ref::system, "cvbr.languages", languages)) {
    vkbrd_record(VKBRD_ERR_VARLIB, __LINE__);
    return nullptr;
  }
  kbrd_select_languages(w.get(), languages);
  // Sized once and for good: focused points into this vector, and a later resize could leave it
  // dangling.
  w->keys.resize(vkbrd_max);
  for (int i = 0; i < vkbrd_max; ++i)
    w->keys[static_cast<std::size_t>(i)] = {key_type_of(i), static_cast<vkbrd_key_indx>(i), 0, 0};
  w->x = x;
  w->y = y;
  char path[kSkinNameMax + 1] = {};
  if (const int rc = FileOpFileName(ST_IMAGES, w->config->kbrd_skin_path, path, sizeof path); rc < 0) {
    vkbrd_record(VKBRD_ERR_RUNTIME, __LINE__, rc);
    return nullptr;
  }
  if (const int rc = HmiFile2Canv(&w->background, path); rc < 0) {
    vkbrd_record(VKBRD_ERR_RUNTIME, __LINE__, rc);
    return nullptr;
  }
  // The display reads a written block at its own depth: a skin of another
  // depth would be read past its end.
  if (w->background.depth != HmiGraphicGetColorDepth()) {
    vkbrd_record(VKBRD_ERR_RUNTIME, __LINE__);
    return nullptr;
  }
  std::size_t largest = 0;
  for (const rect& r : *w->config->keys)
    largest = std::max(largest, static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h));
  // Three bytes a pixel for the largest key; key_draw reuses this space for one key after another.
  w->buff.resize(3 * largest);
  if (draw(w.get()) < 0) return nullptr;
  return w.release();
}

void kbrd_widget_dtor(kbrd_widget* widget) { delete widget; }

// Returns on a character, a control key, a hardware key, a time-out or an error. Layout switches
// and touches that yield nothing keep it waiting.
int kbrd_widget_run(kbrd_widget* widget) {
  for (;;) {
    async_res res{};
    if (const int rc = peripheral_wait(kWaitMask, 0, &res); rc < 0)
      return vkbrd_record(VKBRD_ERR_PERIPH, __LINE__, rc);
    int code = 0;
    if (res.type == ASYNC_RES_TOUCH) {
      key_focus_res hit;
      key_widget* before = widget->focused;
      if (focus(widget, static_cast<int16_t>(res.data.coord.x - widget->x),
                static_cast<int16_t>(res.data.coord.y - widget->y), &hit) == 0)
        continue;
      // A layout switch changes labels across the keyboard, so it needs the full draw, as does a
      // move to another key. A repeated touch on the same key redraws just the marked ones.
      const int rc = hit.type == FOCUS_LAYOUT || before != widget->focused ? draw(widget) : draw_key(widget);
      if (rc < 0) return rc;
      if (hit.type == FOCUS_CHAR) return kResChar | hit.data;
      if (hit.type != FOCUS_KEY_CODE) continue;
      code = hit.data;
      if (code == KEY_STOP && is_dblclick(KEY_STOP) != 0) code = kTouchDoubleStop;
      return kResKey | code;
    }
    // The mask keeps the key code clear of the result flags.
    if (res.type == ASYNC_RES_KEY) return kResKey | (res.data.key & 255);
    if (res.type == ASYNC_RES_TIMEOUT) return kResTimeout;
  }
}
