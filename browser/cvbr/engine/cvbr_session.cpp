// The set-up and clean-up around each run.
#include <cstring>

#include "browser/cvbr/engine/calls.h"
#include "browser/cvbr/engine/card_parsers.h"
#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_focus.h"
#include "browser/cvbr/engine/cvbr_internal.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_main.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/http/http_post.h"
#include "browser/http/http_client.h"
#include "browser/http/http_init.h"
#include "browser/rnm/rnm.h"
#include "browser/cvbr/engine/trans.h"
#include "browser/cvbr/scheduler.h"
#include "browser/http/http_init.h"
#include "browser/services/manager/service_manager.h"
#include "network/media/net_connection.h"
#include "peripherals/peripheral/peripheral.h"
#include "peripherals/peripheral/sys_keys.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/idlemode/idle_mode.h"
#include "platforms/terminal/terminfo/terminal_caps.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "utils/common/common_globals.h"

namespace {

int init_failed(int code, int reason, int line) {
  cvbr_exception_reason(code, reason, line);
  if (cvbr_err_pending() != 0 && cvbr_context.poweron_init) {
    (void)handle_error();
    CvbrTerminate();
  }
  return -1;
}

bool has_keypad() {
  return terminal_info.keymap != kmapNONE;
}

}  // namespace

bool cvbr_marker_path(const char* name, char* path, int size) {
  return FileOpFileName(ST_MAIN, name, path, size) == 0;
}

int cvbr_terminal_initialised() {
  auto pw = cvbr_var_text(system_scope, "terminal.password");
  return pw && !pw->empty() ? 1 : 0;
}

int cvbr_init(const char* uri, char* /*buf_in*/, int /*in_size*/, char* /*buf_out*/, int /*out_size*/) {
  char path[FILEOP_MAX_NAME + 1];
  if (cvbr_marker_path("isrunning", path, sizeof path)) {
    if (const uint32_t fd = FileOpFileOpen(path, "w+"); fd != 0) (void)FileOpFileClose(fd);
  }

  char start[CVBR_URI_MAX + 1];
  cvbr_copy_uri(start, uri != nullptr ? uri : CVBR_EMBEDDED_URI);
  const bool initialised = cvbr_terminal_initialised() != 0;
  if (std::strcmp(start, CVBR_STARTUP_URI) == 0 && CvbrRunOnStartup() == 0 && !initialised)
    cvbr_copy_uri(start, CVBR_EMBEDDED_URI);

  (void)IdleModeSet(0);
  if (const int rc = ServiceManagerReset(); rc < 0) return init_failed(CVBR_ERR_INIT, rc, __LINE__);
  cvbr_copy_uri(cvbr_context.uri, CVBR_EMBEDDED_URI);
  if (!initialised) cvbr_copy_uri(start, CVBR_EMBEDDED_URI);

  if (const int rc = peripheral_init(1); rc < 0) return init_failed(CVBR_ERR_PERIPH_OPEN, rc, __LINE__);
  if (const int rc = HmiGraphicSetColorDepth(0); rc < 0) return init_failed(CVBR_ERR_GRAPHIC, rc, __LINE__);

  if (mnt_proc_pending != 0) {
    if (need_upgrade() != 0) {
      if (const int rc = process_after_update(); rc != 0) return init_failed(CVBR_ERR_INIT, rc, __LINE__);
    }
    if (initialised) (void)http_connect_cvgw(CVBR_CONNECT_ALL, nullptr);
    mnt_proc_pending = 0;
  }
  // Without readable settings the run simply has no synchronisation.
  (void)init_scheduler();

  if (std::strcmp(start, CVBR_EMBEDDED_URI) != 0) {
    auto crash = cvbr_var_int(system_scope, "err.check_crash");
    if (crash && *crash == 1) cvbr_copy_uri(start, CVBR_EMBEDDED_URI);
  }
  cvbr_context.direct_service = std::strcmp(start, CVBR_EMBEDDED_URI) != 0 ? 1 : 0;

  (void)cvbr_follow_link(start, 0);
  timers_resume();
  if (const int rc = cvbr_focus_init(&cvbr_context.focus, &cvbr_context); rc < 0)
    return init_failed(CVBR_ERR_MEMORY, rc, __LINE__);

  cvbr_context.per_mask |= CVBR_PER_TIMERS;
  if (has_keypad()) cvbr_context.per_mask |= CVBR_PER_KEYBOARD;
  if (terminal_has_touchscreen() != 0) cvbr_context.per_mask |= CVBR_PER_TOUCH;

  if (const int rc = TransInit(); rc < 0) return init_failed(CVBR_ERR_INIT, rc, __LINE__);

  cvbr_context.retrieve_uri = 1;
  cvbr_context.baddata_cnt = 0;
  set_state(CVBR_ST_NEW_SCREEN);
  cvbr_context.browser_init = 1;
  return 0;
}

int cvbr_exit() {
  (void)net_connection_down(1);
  key_sys_list_set(1, nullptr);
  schdl_reset();
  screen_close();
  cvbr_focus_free(cvbr_context.focus);
  cvbr_context.focus = nullptr;
  timers_pause();
  http_fini();
  (void)peripheral_final_close();
  (void)icc_emv_reset();
  (void)IdleModeSet(1);
  char path[FILEOP_MAX_NAME + 1];
  if (cvbr_marker_path("isrunning", path, sizeof path)) (void)FileOpFileRemove(path);
  (void)TransExit();
  CallsCancel();
  cvbr_context.browser_init = 0;
  return 0;
}
