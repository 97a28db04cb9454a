// The set-up and clean-up around each run.
#include <cstring>

#include "browser/cvbr/engine/calls.h"
#include "browser/parsers/card_parsers.h"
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
#include "browser/trans/trans.h"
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
#include "utils/tracelog/tracelog.h"

namespace {

int init_failed(int code, int reason, int line) {
  cvbr_exception_reason(code, reason, line);
  if (cvbr_err_pending() != 0 && cvbr_context.poweron_init) {
    // Reported (traced and logged) for its own sake: the run ends whether or
    // not a page could have shown it.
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

void cvbr_create_marker(const char* name) {
  char path[FILEOP_MAX_NAME + 1];
  if (!cvbr_marker_path(name, path, sizeof path)) return;
  const uint32_t fd = FileOpFileOpen(path, "w+");
  if (fd == 0) return;
  // The marker exists once opened; a failed close is only worth a trace.
  if (const int rc = FileOpFileClose(fd); rc < 0) TRACE(MAIN_APP, "FileOpFileClose %s: %d", name, rc);
}

void cvbr_remove_marker(const char* name) {
  char path[FILEOP_MAX_NAME + 1];
  // Fails when the marker is not there, which is what is wanted; this also
  // runs at shut-down, where nothing could be done about another failure.
  if (cvbr_marker_path(name, path, sizeof path)) (void)FileOpFileRemove(path);
}

int cvbr_terminal_initialised() {
  auto pw = cvbr_var_text(system_scope, "terminal.password");
  return pw && !pw->empty() ? 1 : 0;
}

int cvbr_init(const char* uri, char* /*buf_in*/, int /*in_size*/, char* /*buf_out*/, int /*out_size*/) {
  cvbr_create_marker("isrunning");

  char start[CVBR_URI_MAX + 1];
  cvbr_copy_uri(start, uri != nullptr ? uri : CVBR_EMBEDDED_URI);
  const bool initialised = cvbr_terminal_initialised() != 0;
  if (std::strcmp(start, CVBR_STARTUP_URI) == 0 && CvbrRunOnStartup() == 0 && !initialised)
    cvbr_copy_uri(start, CVBR_EMBEDDED_URI);

  (void)IdleModeSet(0);  // only tells the platform: always 0
  if (const int rc = ServiceManagerReset(); rc < 0) return init_failed(CVBR_ERR_INIT, rc, __LINE__);
  cvbr_copy_uri(cvbr_context.uri, CVBR_EMBEDDED_URI);
  if (!initialised) cvbr_copy_uri(start, CVBR_EMBEDDED_URI);

  if (const int rc = peripheral_init(1); rc < 0) return init_failed(CVBR_ERR_PERIPH_OPEN, rc, __LINE__);
  if (const int rc = HmiGraphicSetColorDepth(0); rc < 0) return init_failed(CVBR_ERR_GRAPHIC, rc, __LINE__);

  if (mnt_proc_pending != 0) {
    if (need_upgrade() != 0) {
      if (const int rc = process_after_update(); rc != 0) return init_failed(CVBR_ERR_INIT, rc, __LINE__);
    }
    // The gateway is owed this connection, but the run need not wait for
    // it: the next connection sends the same.
    if (initialised) {
      if (const int rc = http_connect_cvgw(CVBR_CONNECT_ALL, nullptr); rc < 0)
        TRACE(MAIN_APP, "http_connect_cvgw: %d", rc);
    }
    mnt_proc_pending = 0;
  }
  // Without readable settings the run simply has no synchronisation.
  (void)init_scheduler();

  auto crash = cvbr_var_int(system_scope, "err.check_crash");
  const bool crashed = crash && *crash == 1;
  cvbr_context.direct_service = !crashed && std::strcmp(start, CVBR_EMBEDDED_URI) != 0 ? 1 : 0;
  if (crashed) cvbr_copy_uri(start, CVBR_CRASH_NOTICE_URI);

  // A failure is recorded in cvbr_err, and the run's first error step shows
  // it.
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

// Each step runs whatever the others answer: this is the clean-up, nothing
// could retry a step, and it also runs in the shut-down from the windows'
// task, where a trace would go to the printer.
int cvbr_exit() {
  (void)net_connection_down(1);  // closed even when the disconnect fails
  key_sys_list_set(1, nullptr);
  schdl_reset();
  screen_close();
  cvbr_focus_free(cvbr_context.focus);
  cvbr_context.focus = nullptr;
  timers_pause();
  http_fini();
  (void)peripheral_final_close();  // always 0
  (void)icc_emv_reset();           // closes any payment: always 0
  (void)IdleModeSet(1);            // only tells the platform: always 0
  cvbr_remove_marker("isrunning");
  (void)TransExit();  // closes the kept record file: always 0
  CallsCancel();
  cvbr_context.browser_init = 0;
  return 0;
}
