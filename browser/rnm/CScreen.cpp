/*
 * Builds a screen from its compiled image and owns the result. ctor() makes the canvas, reads the
 * properties and the logic sections, and settles in objtype what the tree starts with;
 * load_objects() then builds that tree through create_block(), which ends by fetching the
 * pictures. ctor2() is the shorter path for a screen nested in another's image and builds its tree
 * at once. The steps share the global loader, so its read position ties them to this order.
 */
#include "browser/rnm/CScreen.h"

#include <new>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CImage.h"
#include "browser/rnm/CScroller.h"
#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_readers.h"
#include "browser/tmlparse/scr_header.h"
#include "browser/tmlparse/scr_logic_records.h"
#include "platforms/terminal/async/async_per.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "varlib/varlib_errors.h"

namespace zuk::rnm {

namespace {

// The code the failing constructor recorded (never 0 on a failure).
int recorded() {
  const int rc = rnm_glob->err.rnm_errno;
  return rc < 0 ? rc : RNM_ERR_INIT;
}

// Records a failure of the screen's construction and hands it on.
int screen_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

// The longest address of a picture handed to the page cache.
constexpr std::size_t kLinkUriMax = 127;

}  // namespace

CScreen::~CScreen() {
  // The arrows belong to the root block.
  scrl_up = nullptr;
  scrl_dn = nullptr;
  block.reset();
  bgrnd.reset();
  // Only the screen's own canvas is freed; one lent through targ stays with its owner.
  own_targ.reset();
}

// The display's own code is kept in u32_errcode, while the caller sees the general RNM_ERR_HMI.
int CScreen::send_graphics_data() {
  const int rc = HmiGraphicDisplay();
  if (rc >= 0) return 0;
  rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
  return RNM_ERR_HMI;
}

int CScreen::ctor(coord width, coord height, uint8_t fill_scrprops, uint8_t no_canvas) {
  own_targ = CTargetCanvas::ctor(width, height, no_canvas);
  if (!own_targ) return screen_failed(recorded());
  targ = own_targ.get();
  // Kept globally because ctor2() sizes a nested screen's canvas from these.
  rnm_glob->scr_width = width;
  rnm_glob->scr_height = height;

  CLoader* loader = rnm_glob->loader.get();
  if (loader == nullptr) return screen_failed(RNM_ERR_RUNTIME);
  const ldr_obj_type first = loader->get_next_obj_type();
  if (first == LDR_ERROR) return screen_failed(recorded());
  if (first != LDR_SCREEN) return screen_failed(RNM_ERR_RUNTIME);
  if (loader->get_bin_data() == nullptr) return screen_failed(recorded());
  if (const int rc = read_properties(fill_scrprops); rc < 0) return screen_failed(rc);

  objtype = loader->get_next_obj_type();
  if (objtype == LDR_ERROR) return screen_failed(recorded());
  // These types start no tree of their own, and load_objects() builds nothing while the flag is
  // set.
  not_rendered = (objtype == LDR_SUBMIT || objtype == LDR_CALLFUNC || objtype == LDR_CALL ||
                  objtype == LDR_EMPTY || objtype == LDR_EOF)
                     ? 1
                     : 0;
  if (objtype == LDR_TFORM || objtype == LDR_SUBMIT || objtype == LDR_TRANS || objtype == LDR_CALLFUNC ||
      objtype == LDR_CALL) {
    // ctor() is an ordinary method run on a finished object, so this virtual call reaches the
    // derived kind; from a C++ constructor it would stop at the base.
    if (const int rc = load_screen_specific(); rc < 0) return screen_failed(rc);
    // An offset of 0 means there is no prompt to show. Otherwise the loader jumps to the prompt's
    // block, and objtype becomes the type found there, the one create_block() has to start from.
    if (loader->prompt_offset == 0) {
      not_rendered = 1;
    } else {
      loader->move_to(loader->prompt_offset, LDR_ST_BLOCK);
      objtype = loader->get_next_obj_type();
      if (objtype == LDR_ERROR) return screen_failed(recorded());
      if (objtype == LDR_EOF) not_rendered = 1;
    }
  }
  if (const int rc = read_sections(); rc < 0) return screen_failed(rc);
  return 0;
}

// Beep, timeout and background stay with the screen; menu, cancel, next and error go to the render
// context, and only when fill_scrprops asks for it.
int CScreen::read_properties(uint8_t fill_scrprops) {
  const CLoader& loader = *rnm_glob->loader;
  const std::span<const uint8_t> image = loader.screen_image();
  const auto props = scr_read_screen_props(image);
  if (!props) return rnm_reader_code(props.error());
  auto menu = scr_valref_record(props->menu);
  auto cancel = scr_valref_record(props->cancel);
  auto beep_ref = scr_valref_record(props->beep);
  auto timeout_ref = scr_valref_record(props->timeout);
  // Each result is checked before the first one is dereferenced below.
  for (const auto* r : {&menu, &cancel, &beep_ref, &timeout_ref}) {
    if (!*r) return rnm_reader_code(r->error());
  }
  beep = std::move(*beep_ref);
  timeout = std::move(*timeout_ref);
  NextSc next;
  NextSc error;
  if (const int rc = nextsc_from_view(props->next, &next); rc < 0) return rc;
  if (const int rc = nextsc_from_view(props->error, &error); rc < 0) return rc;
  const auto* pnt = reinterpret_cast<const uint8_t*>(props->background.address.data());
  bgrnd = CBgrndImage::ctor(1, pnt, image.data() + image.size());
  if (!bgrnd) return recorded();
  rnm_cx* cx = rnm_glob->root;
  // The context is touched only after the steps that can fail, so a bad image leaves its menu,
  // cancel, next and error screens as they were.
  if (fill_scrprops != 0 && cx != nullptr) {
    VarlibValrefMove(&cx->menu, &*menu);
    VarlibValrefMove(&cx->cancel, &*cancel);
    move_next_sc(&cx->nextsc, &next);
    move_next_sc(&cx->errorsc, &error);
  }
  return 0;
}

// Records are appended to what the context already holds, and sections read before a failing one
// stay there. Without a context nothing is read and the result is 0.
int CScreen::read_sections() {
  rnm_cx* cx = rnm_glob->root;
  if (cx == nullptr) return 0;
  const std::span<const uint8_t> image = rnm_glob->loader->screen_image();
  // Running out of memory keeps its own code; other loader errors are reported as the section that
  // failed.
  const auto code = [](int rc, int section_code) {
    return rc == VARLIB_ERR_MEMORY ? RNM_ERR_MEMORY : section_code;
  };
  try {
    auto setvars = scr_load_setvars(image);
    if (!setvars) return code(setvars.error(), RNM_ERR_SETVAR);
    for (setvar& s : *setvars) cx->setvars.push_back(std::move(s));
    auto templates = scr_load_strtemplates(image);
    if (!templates) return code(templates.error(), RNM_ERR_STRTEMPLATE);
    for (strtemplate& t : *templates) cx->strtmpls.push_back(std::move(t));
    const auto logrecs = scr_read_logrecs(image);
    if (!logrecs) return RNM_ERR_LOGREC;
    for (const scr_logrec_view& l : *logrecs) cx->logrecs.push_back(logrec_ref{std::string(l.name)});
  } catch (const std::bad_alloc&) {
    return RNM_ERR_MEMORY;
  }
  return 0;
}

int CScreen::ctor2(const valref* timeout_ref, uint8_t no_canvas) {
  nested = 1;
  try {
    if (timeout_ref != nullptr) timeout = *timeout_ref;
  } catch (const std::bad_alloc&) {
    return screen_failed(RNM_ERR_MEMORY);
  }
  CLoader* loader = rnm_glob->loader.get();
  if (loader == nullptr) return screen_failed(RNM_ERR_RUNTIME);
  // With the last-block flag set no block is built, and is_empty() then answers 1.
  if (loader->get_last_block_flag() == 0) {
    const ldr_obj_type type = loader->get_next_obj_type();
    if (type == LDR_ERROR) return screen_failed(recorded());
    // Returned as it is, because create_block() has already recorded its failures.
    if (const int rc = create_block(type); rc < 0) return rc;
  }
  // With no_canvas set, targ stays null here and must be lent before the screen is navigated or
  // rendered.
  if (no_canvas == 0) {
    own_targ = CTargetCanvas::ctor(rnm_glob->scr_width, rnm_glob->scr_height, 1);
    if (!own_targ) return screen_failed(recorded());
    targ = own_targ.get();
  }
  return 0;
}

int CScreen::kind_record(rnm_cx*& cx, CLoader*& loader) {
  cx = rnm_glob->root;
  loader = rnm_glob->loader.get();
  if (cx == nullptr || loader == nullptr) return RNM_ERR_RUNTIME;
  return loader->get_bin_data() != nullptr ? 0 : recorded();
}

int CScreen::load_objects() {
  if (not_rendered != 0) return 0;
  if (!rnm_glob->loader) return screen_failed(RNM_ERR_RUNTIME);
  return create_block(objtype);
}

int CScreen::create_block(ldr_obj_type type) {
  block = CBlock::ctor(nullptr, type, alignAuto, COLOR_TRANSP);
  if (!block) return screen_failed(recorded());
  rnm_glob->err.class_id = nullptr;
  if (rnm_glob->scrtype == DISPLAY_SCREEN) {
    // The raw pointer is taken before the arrow moves into the block, which owns it from then on.
    // The touch coordinates are set once both arrows are in place.
    for (const scrl_type kind : {SCRL_UP, SCRL_DOWN}) {
      auto arrow = CScroller::ctor(kind);
      if (!arrow) return screen_failed(recorded());
      (kind == SCRL_UP ? scrl_up : scrl_dn) = arrow.get();
      if (const int rc = block->add_element(std::move(arrow)); rc < 0) return screen_failed(rc);
    }
    AsyncTouchSetScroolerCoord();
  }
  return fetch_pictures();
}

// Pictures are requested in one batch: the addresses are copied, cut to 127 characters, and handed
// to a single retrieve_list call. Only then are the images finished, foreground first and
// backgrounds after.
int CScreen::fetch_pictures() {
  rnm_global& g = *rnm_glob;
  if (!g.uri.empty()) {
    uri_list links;
    try {
      for (const uri_list_item& item : g.uri) links.push_back({item.uri.substr(0, kLinkUriMax), nullptr});
    } catch (const std::bad_alloc&) {
      return screen_failed(RNM_ERR_MEMORY);
    }
    int rc = 0;
    if (g.getres_cb.retrieve_list != nullptr) rc = g.getres_cb.retrieve_list(&links);
    // The list is released before rc is tested, so a failed retrieval does not leak what the
    // callback attached to it.
    if (!links.empty() && g.getres_cb.free_link_list != nullptr) g.getres_cb.free_link_list(&links);
    if (rc < 0) return screen_failed(RNM_ERR_RETRIEVE_IMAGES);
  }
  // Finishing may take an entry off its list: walk copies.
  for (CImage* img : std::vector<CImage*>(g.images)) {
    if (const int rc = img->final_ctor(0); rc < 0) return screen_failed(rc);
  }
  for (CBgrndImage* bg : std::vector<CBgrndImage*>(g.bgrnd_images)) {
    if (const int rc = bg->final_ctor(); rc < 0) return screen_failed(rc);
  }
  return 0;
}

}  // namespace zuk::rnm
