// The base of every screen kind: reads the screen's properties and compiled
// logic from the image, owns the root block, the target canvas and the
// background image, builds the object tree with the screen's pictures, and
// runs the first rendering, key moves, focus changes and touches.
#pragma once

#include <cstdint>
#include <memory>

#include "browser/rnm/CBgrndImage.h"
#include "browser/rnm/CBlock.h"
#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CLoader.h"
#include "browser/rnm/CTargetCanvas.h"
#include "browser/rnm/rnm_class.h"
#include "browser/rnm/rnm_focus.h"
#include "varlib/logic/valref.h"

struct rnm_cx;

namespace zuk::rnm {

class CBlock;
class CScroller;

class CScreen {
 public:
  static constexpr Class clss{"CScreen"};

  CScreen() = default;
  CScreen(const CScreen&) = delete;
  CScreen& operator=(const CScreen&) = delete;
  // The canvas, the tree (scroll arrows included) and the background go.
  virtual ~CScreen();

  // Sends the drawn picture to the display. 0 or -32926.
  virtual int send_graphics_data();
  // The kind's own properties; nothing for the base.
  virtual int load_screen_specific() { return 0; }

  // Builds the screen from the image's screen properties: the `width` x
  // `height` target canvas (drawing to the display with `no_canvas`), the
  // menu, cancel, next and error screens moved into the render context with
  // `fill_scrprops`, and the screen's settings, templates and log records.
  // 0 or the recorded code.
  int ctor(coord width, coord height, uint8_t fill_scrprops, uint8_t no_canvas);
  // A screen nested in another's image (bad data, PIN data). 0 or a code.
  int ctor2(const valref* timeout, uint8_t no_canvas);

  int load_objects();
  int create_block(ldr_obj_type type);
  int navigate(nav_dir navdir, rnm_focus_element* obj_id, rnm_focus_element** out_focus);
  int fastkey_lookup(int8_t fastkey, rnm_focus_element** out_focus);
  int touch_lookup(int16_t x, int16_t y, rnm_focus_element** out_focus);
  int initial_rendering();
  int is_empty() const { return block ? 0 : 1; }

  int8_t display_on_off = 1;
  int8_t not_rendered = 0;
  // Made by ctor2: shown over the screen whose image holds it.
  int8_t nested = 0;
  std::unique_ptr<CBlock> block;
  // The window drawn through: the screen's own, or one lent to it (a
  // bad-data screen draws on its form's).
  CTargetCanvas* targ = nullptr;
  std::unique_ptr<CTargetCanvas> own_targ;
  std::unique_ptr<CBgrndImage> bgrnd;
  int bottom = 0;
  rnm_focus_element* focused = nullptr;
  valref beep;
  valref timeout;
  // Children of the root block.
  CScroller* scrl_up = nullptr;
  CScroller* scrl_dn = nullptr;
  ldr_obj_type objtype = LDR_UNKNOWN;

 protected:
  // Takes the kind's record: the context and the loader to read it with.
  // 0, the loader's recorded code, or -32938 without a context or loader.
  static int kind_record(rnm_cx*& cx, CLoader*& loader);

 private:
  int read_properties(uint8_t fill_scrprops);
  int read_sections();
  int fetch_pictures();
  int render_all();
  int render_special_elem();
  int draw_arrows_and_send();
  int align_n_draw(int draw_always);
  int toggle_select(rnm_focus_element* elem);
};

// Builds a screen of kind T: the class recorded, the instance allocated and
// its construction run by `build`; null with the error recorded on failure.
template <typename T, typename Build>
std::unique_ptr<T> screen_make(Build build) {
  record_last_object(T::clss);
  auto self = rnm_alloc<T>();
  if (!self) return nullptr;
  if (build(*self) < 0) return nullptr;
  return self;
}

}  // namespace zuk::rnm
