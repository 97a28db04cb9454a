// The browser's record and the module globals, forgotten at a power cycle.
#include "browser/cvbr/engine/cvbr_ctx.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "utils/common/module_state.h"

CvbrCtx cvbr_context;
int Do_Not_Restart_The_Browser = 0;
int mnt_proc_pending = 0;
namespace cvbr {
char link[CVBR_URI_MAX + 1] = {};
char error_link[CVBR_URI_MAX + 1] = {};
char cancel_link[CVBR_URI_MAX + 1] = {};
}  // namespace cvbr

namespace {

// The record holds list nodes, which do not copy: it is rebuilt in place.
void rebuild_context() {
  cvbr_context.~cvbr_ctx();
  new (&cvbr_context) cvbr_ctx();
}

}  // namespace

void cvbr_context_clear() {
  // The timers are linked into the timer service's list: take them out
  // before their nodes are overwritten.
  for (timer* t : {&cvbr_context.scr_timer, &cvbr_context.scr_idle_timer, &cvbr_context.backlight_timer,
                   &cvbr_context.blink_timer, &cvbr_context.inactivity_beep_timer,
                   &cvbr_context.watchdog_timer, &cvbr_context.scheduler_timer, &cvbr_context.cache_timer}) {
    if (t->list.next != nullptr && t->list.prev != nullptr) list_del(&t->list);
  }
  rebuild_context();
}

void cvbr_copy_uri(char* dst, const char* src) {
  if (src == nullptr) src = "";
  const std::size_t n = strnlen(src, CVBR_URI_MAX);
  std::memmove(dst, src, n);
  dst[n] = '\0';
}

namespace {

const zuk::StateReset reset_cvbr_engine{"cvbr_engine", [] {
                                          rebuild_context();
                                          Do_Not_Restart_The_Browser = 0;
                                          mnt_proc_pending = 0;
                                          cvbr::link[0] = cvbr::error_link[0] = cvbr::cancel_link[0] = '\0';
                                        }};

}  // namespace
