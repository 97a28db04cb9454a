// Opening, loading and closing the screen of a render context.
#include <new>

#include "browser/rnm/CCall.h"
#include "browser/rnm/CCallfunc.h"
#include "browser/rnm/CDisplay.h"
#include "browser/rnm/CForm.h"
#include "browser/rnm/CPrint.h"
#include "browser/rnm/CSubmit.h"
#include "browser/rnm/CTrans.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_errors.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"

using namespace zuk::rnm;

namespace {

// Prefers the code a deeper step left in the global error record to the caller's general one. A
// recorded value of zero or more means that nothing was recorded.
int recorded_or(int fallback) {
  const int rc = rnm_glob->err.rnm_errno;
  return rc < 0 ? rc : fallback;
}

std::unique_ptr<CScreen> screen_of_type(ScrType type, uint8_t fill) {
  const auto w = static_cast<int16_t>(HmiGraphicGetWidthUserAreaResolution());
  const auto h = static_cast<int16_t>(HmiGraphicGetHeightUserAreaResolution());
  switch (type) {
    case DISPLAY_SCREEN:
      return CDisplay::ctor(w, h, fill);
    case PRINT_SCREEN:
      return CPrint::ctor(fill);
    case TFORM_SCREEN:
      return CForm::ctor(w, h, fill);
    case CALLFUNC_SCREEN:
      return CCallfunc::ctor(fill);
    case SUBMIT_SCREEN:
      return CSubmit::ctor(fill);
    case TRANS_SCREEN:
      return CTrans::ctor(fill);
    case CALL_SCREEN:
      return CCall::ctor(fill);
    default:
      // Recorded so that the caller's `recorded_or` finds a code behind the null screen.
      rnm_glob->err.rnm_errno = RNM_ERR_INIT;
      return nullptr;
  }
}

// Builds the screen in a fixed order: loader, header, scope, type, colour mode, then the screen
// object. The constructors are handed only sizes and `fill`, so the global record is filled before
// they run.
int open_steps(rnm_cx* rnm, const char* uri, int replace) {
  rnm_global& g = *rnm_glob;
  g.loader = CLoader::ctor(uri);
  if (!g.loader) {
    RNM_TRACE_FAIL();
    return recorded_or(RNM_ERR_RETRIEVE);
  }
  const ldr_obj_type first = g.loader->get_next_obj_type();
  // A recorded code is looked up only if the loader itself reported an error; a readable object of
  // another type is an RNM_ERR_INIT.
  if (first != LDR_HEADER) return first == LDR_ERROR ? recorded_or(RNM_ERR_INIT) : RNM_ERR_INIT;
  if (g.loader->get_bin_data() == nullptr) return recorded_or(RNM_ERR_INIT);
  auto scope = VarlibGetScope(nullptr);
  if (!scope) {
    rnm->pntScope = nullptr;
    return RNM_ERR_INIT;
  }
  rnm->pntScope = *scope;
  g.scope = *scope;
  g.scrtype = static_cast<ScrType>(g.loader->get_screen_type());
  rnm->type = rnm->orig_type = g.scrtype;
  // A print screen is monochrome whatever the colour depth of the display.
  g.c_mode = (g.scrtype == PRINT_SCREEN || HmiGraphicGetColorDepth() == 1) ? MONOCHROME_SCR : COLOR_SCR;
  // Only `type` changes: `orig_type` and the global `scrtype` still tell that the screen was
  // empty.
  if (rnm->type == EMPTY_SCREEN) rnm->type = DISPLAY_SCREEN;
  auto screen = screen_of_type(rnm->type, replace == 0 ? 1 : 0);
  if (!screen) {
    RNM_TRACE_FAIL();
    return recorded_or(RNM_ERR_INIT);
  }
  rnm->screen = std::move(screen);
  if (rnm->data == nullptr) rnm->data = rnm->screen.get();
  return 0;
}

}  // namespace

// Resets the global record first, which also clears the last error. On failure the loader is
// released, but the context stays registered as root for the caller to close.
int rnm_open_screen(rnm_cx* rnm, const char* uri, int replace, int print) {
  rnm_global& g = *rnm_glob;
  g.reset();
  g.root = rnm;
  g.offline_posts = static_cast<int8_t>(print);
  rnm->initf = 1;
  rnm->setvars.clear();
  rnm->strtmpls.clear();
  rnm->logrecs.clear();
  const int rc = open_steps(rnm, uri, replace);
  if (rc < 0) g.loader.reset();
  return rc;
}

void rnm_close_screen(rnm_cx* rnm, int replace) {
  // Cleared first because it may point to the screen or to a bad-data screen inside
  // `customScrProps`, both destroyed next.
  rnm->data = nullptr;
  rnm->customScrProps = CustomScrProps{};
  rnm->screen.reset();
  rnm_glob->loader.reset();
  rnm->encoding.clear();
  // A replaced screen leaves its address, menu, cancel and next-screen values in the context for
  // the one that follows.
  if (replace == 0) {
    rnm->uri.clear();
    VarlibValrefFree(&rnm->menu);
    VarlibValrefFree(&rnm->cancel);
    clean_next_sc(&rnm->nextsc);
    clean_next_sc(&rnm->errorsc);
  }
  rnm->setvars.clear();
  rnm->strtmpls.clear();
  rnm->logrecs.clear();
  rnm_glob->cb_vars.clear();
}

rnm_cx* RnmInit(const char* URI) {
  const char* uri = URI != nullptr ? URI : "";
  TRACE(RNM, "Init. URI: %s", uri);
  rnm_glob->reset();
  rnm_cx* rnm = new (std::nothrow) rnm_cx;
  int rc = RNM_ERR_MEMORY;
  if (rnm != nullptr) {
    try {
      rnm->uri = uri;
      rc = rnm_open_screen(rnm, uri, 0, 0);
    } catch (const std::bad_alloc&) {
      rc = RNM_ERR_MEMORY;
    }
  }
  if (rc == 0) return rnm;
  rnm_error_handler(rc);
  // Root is set only once the opening has begun, and then it is this context. It is closed and
  // unregistered before the delete, so the global record keeps no dangling pointer.
  if (rnm_glob->root != nullptr) rnm_close_screen(rnm_glob->root, 0);
  rnm_glob->root = nullptr;
  delete rnm;
  return nullptr;
}

int RnmLoadContent(rnm_cx* rnm) {
  if (rnm == nullptr || !rnm->screen) return rnm_error_handler(RNM_ERR_RUNTIME);
  int rc = rnm->screen->load_objects();
  if (rc < 0) {
    RNM_TRACE_FAIL();
    rnm_error_handler(rc);
  }
  // A call screen keeps its loader, since its argument texts point into the loaded image. For
  // other types the image is released even when loading failed.
  if (rnm->type != CALL_SCREEN) rnm_glob->loader.reset();
  return rc < 0 ? rc : 0;
}

int RnmClose(rnm_cx* rnm) {
  if (rnm == nullptr) return 0;
  rnm_close_screen(rnm, 0);
  // Another context may have been opened since, and its registration must stay.
  if (rnm_glob->root == rnm) rnm_glob->root = nullptr;
  delete rnm;
  return 0;
}
