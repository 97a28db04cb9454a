// Power-on, shut-down, the update pass, the crash marker and the cache check.
#include <string>
#include <string_view>
#include <vector>

#include "browser/cfgm/cfgm.h"
#include "browser/cvbr/cache_guard.h"
#include "browser/parsers/card_parsers.h"
#include "browser/parsers/parsers_power.h"
#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_focus.h"
#include "browser/cvbr/engine/cvbr_internal.h"
#include "browser/cvbr/engine/cvbr_main.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/cvbr_seams.h"
#include "browser/cvbr/engine/cvbr_timers.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/cvbr/engine/key_cfg.h"
#include "browser/http/http_post.h"
#include "browser/http/http_client.h"
#include "browser/http/http_init.h"
#include "browser/rnm/rnm.h"
#include "browser/cvbr/engine/vkbrd.h"
#include "browser/http/http_init.h"
#include "browser/http/http_purge.h"
#include "browser/services/manager/service_manager.h"
#include "network/media/net_connection.h"
#include "peripherals/peripheral/peripheral.h"
#include "peripherals/peripheral/sys_keys.h"
#include "platforms/terminal/crypto/crypto.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "platforms/terminal/idlemode/idle_mode.h"
#include "platforms/terminal/task_ident.h"
#include "platforms/terminal/terminfo/terminal_caps.h"
#include "platforms/terminal/terminfo/terminfo.h"
#include "platforms/terminal/trace_sinks.h"
#include "utils/common/common_globals.h"
#include "browser/tmlparse/tml_compile.h"
#include "utils/common/entry.h"
#include "utils/common/module_state.h"
#include "utils/common/progress_bar.h"
#include "utils/logger/logger.h"
#include "utils/logger/ulog.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"
#include "varlib/varlib_errors.h"

namespace {

constexpr int kPrinterMissing = -34661;

CvbrPowerOnFailure last_failure;

const zuk::StateReset reset_power_on_failure{"cvbr_power_on_failure", [] { last_failure = {}; }};

// A system variable written at power-on: one a blank terminal has not
// declared yet is no failure; any other failure is traced, as the browser
// runs without the variable.
void trace_unwritten(const char* what, int rc) {
  if (rc < 0 && rc != VARLIB_ERR_ABSENT) TRACE(MAIN_APP, "%s: %d", what, rc);
}

void crash_check() {
  char path[FILEOP_MAX_NAME + 1];
  const bool crashed = cvbr_marker_path("isrunning", path, sizeof path) && FileOpFileExist(path) != 0;
  // Unwritten, the start page only misses the news of the crash.
  trace_unwritten("err.check_crash", cvbr_var_set_int(system_scope, "err.check_crash", crashed ? 1 : 0));
  if (!crashed) return;
  // The notice's key 2 prints the system log only where there is a printer
  // to print it on; elsewhere it goes on as the other keys do. Told by the
  // start page's own variable: a terminal variable declared by that page
  // would refuse the services' pages that declare it for themselves.
  if (VarlibLookup(system_scope, "cvbr.start_notice_print") != nullptr)
    trace_unwritten("cvbr.start_notice_print",
                    cvbr_var_set_text(system_scope, "cvbr.start_notice_print",
                                      terminal_has_printer() != 0 ? "#syslog" : "#answered"));
  trace_unwritten("err.description",
                  cvbr_var_set_text(system_scope, "err.description", "Quillet exit abnormally.\nSend system log ?"));
}

// Whether an embedded page failed to compile since power-on began: the
// browser cannot start without its own pages.
bool embedded_page_failed() {
  const tml_compile_failure& compile = tml_last_failure();
  return compile.code != 0 && std::string_view(compile.uri).substr(0, 6) == "emb://";
}

// Names the embedded page that could not be compiled, if one was, in the
// failure recorded.
void name_failed_page() {
  if (!embedded_page_failed()) return;
  last_failure.page = tml_last_failure().uri;
  last_failure.detail = tml_last_failure().line;
  last_failure.own_page = http_is_own_page(last_failure.page);
}

// Records a failure of power-on steps 6 to 10 and shuts down.
int power_on_failed(int code, int reason, int line) {
  cvbr_exception_reason(code, reason, line);
  last_failure = {cvbr_err->err_code, cvbr_err->err_reason, {}, {}, false};
  name_failed_page();
  http_fini();
  if (cvbr_err_pending() != 0) {
    // Reported (traced and logged) for its own sake: power-on fails whether
    // or not a page could have shown it.
    (void)handle_error();
    CvbrTerminate();
  }
  return -1;
}

void show_progress() {
  progress_bar("cvbr.msg.init");
}

}  // namespace

int need_upgrade() {
  char path[FILEOP_MAX_NAME + 1];
  if (!cvbr_marker_path("cvbr.cfg", path, sizeof path)) return 1;
  const uint32_t fd = FileOpFileOpen(path, "r");
  if (fd == 0) return 1;
  (void)FileOpFileClose(fd);  // opened only to see that it can be: a failed close loses nothing
  // Without its variable store (a clean cut short after removing it) the
  // terminal knows none of its settings or services: only a blank start
  // can bring it up. A store that is there, readable or not, is kept.
  if (FileOpDirPath(ST_VARLIB, path, sizeof path) == 0 && FileOpFileExist(path) == 0) {
    TRACE(MAIN_APP, "The variable store %s is missing: starting as a blank terminal", path);
    return 1;
  }
  return 0;
}

CvbrPowerOnFailure CvbrPowerOnFailed() { return last_failure; }

void cvbr_first_run_failed() {
  if (last_failure.code != 0 || !embedded_page_failed()) return;
  last_failure = {CVBR_ERR_PAGE_OPEN, tml_last_failure().code, {}, {}};
  name_failed_page();
}

int process_after_update() {
  TRACE(MAIN_APP, "Blank terminal detected or update triggered");
  if (http_install_embedded() != 0) return -1;
  if (cfgm_init_once() != 0) return -1;
  (void)vkbrd_clean_dfs();  // the keyboard keeps no files: always 0
  (void)RnmCleanFiles();    // the renderer keeps no files: always 0
  cvbr_create_marker("cvbr.cfg");
  if (cvbr_terminal_initialised() != 0) mnt_proc_pending = 1;
  return 0;
}

int init_crypto(int upgrade_flag) {
  if (cvbr_seams().is_secured() == 0) return 0;
  char path[FILEOP_MAX_NAME + 1];
  if (FileOpFileName(ST_EMB_APP, "key.cfg", path, sizeof path) != 0) return 0;
  const uint32_t fd = FileOpFileOpen(path, "r");
  if (fd == 0) return 0;
  std::string text;
  char chunk[256];
  for (;;) {
    uint16_t n = sizeof chunk;
    if (FileOpFileRead(fd, chunk, &n) < 0 || n == 0) break;
    text.append(chunk, n);
  }
  (void)FileOpFileClose(fd);  // read to the end already: a failed close loses nothing

  const key_cfg cfg = key_cfg_parse(text);
  if (const int rc = cvbr_var_set_int(system_scope, "cvbr.sarea_id", cfg.sarea_id); rc < 0) return rc;
  if (const int rc = cvbr_var_set_int(system_scope, "cvbr.us_number", cfg.us_number); rc < 0) return rc;
  if (const int rc = cvbr_var_set_int(system_scope, "cvbr.bank_id", cfg.bank_id); rc < 0) return rc;
  if (cfg.sarea_id == 0 || cfg.us_number == 0 || cfg.bank_id == 0) return CVBR_ERR_SECURITY_KEY;
  const crypto_key_info key{static_cast<uint32_t>(cfg.sarea_id), static_cast<uint16_t>(cfg.us_number),
                            static_cast<uint32_t>(cfg.bank_id)};
  // An update makes a new key over the old one, whether or not that could be
  // removed (without a secure area there is none: always 0).
  if (upgrade_flag != 0) (void)CryptoRemove(&key);
  if (CryptoRndKeyGenerate(&key) != 0) return CVBR_ERR_SECURITY_KEY;
  return 0;
}

int check_cache_is_modified(int* rc) {
  cvbr_cache_guard& guard = cvbr_cache_guard_state();
  if (!guard.attacked) return 0;
  if (guard.attacked_sid[0] != '\0') {
    // The error below is shown either way; pages the purge left are checked
    // again by the cache's next verification.
    if (const int purged = http_serv_cache_purge(guard.attacked_sid); purged < 0)
      TRACE(MAIN_APP, "http_serv_cache_purge %s: %d", guard.attacked_sid, purged);
    guard.reset();
    cvbr_exception(CVBR_ERR_CACHE_ATTACKED, __LINE__);
    return 0;
  }
  cvbr_exit();
  guard.reset();
  *rc =
      CvbrReset("Cache is corrupted or modified outside of Browser. Browser is going to reset the cache.", 1);
  return 1;
}

int CvbrPowerOn() {
  if (Do_Not_Restart_The_Browser == 1) return 0;
  // Fails only without a place for the id; nor could a failure be traced,
  // as only the main task traces.
  (void)PsyTaskIdentThis(&mainTaskID);
  tracelog_platform_init();
  (void)IdleModeSet(1);  // only tells the platform: always 0
  TRACE(MAIN_APP, "Browser version 3.1.5.0 starting");
  last_failure = {};
  tml_forget_failure();

  parsers_power_on();
  if (const int rc = icc_emv_open(); rc != 0) {
    last_failure = {rc, 0, {}, {}};
    return rc;
  }

  cvbr_context_clear();
  cvbr_context.state_wanted = CVBR_ST_EXIT;
  terminal_model_init();
  cvbr_err_ctx_reset();
  cvbr_err->cvbr_ctx = &cvbr_context;

  if ((terminal_info.capabilities & HW_PRINTER) != 0 && HmiPrinterOpen() == kPrinterMissing)
    terminal_printer_disable();

  const int touch = terminal_has_touchscreen();
  if (const int rc = HmiDisplayOpen(0); rc != 0) return power_on_failed(CVBR_ERR_PERIPH_OPEN, rc, __LINE__);
  if (const int rc = HmiGraphicInitAll(touch); rc != 0)
    return power_on_failed(CVBR_ERR_GRAPHIC, rc, __LINE__);

  const int upgrade = need_upgrade();
  show_progress();
  if (const int rc = VarlibInit(upgrade); rc != 0) return power_on_failed(CVBR_ERR_INIT, rc, __LINE__);
  if (const int rc = init_crypto(upgrade); rc != 0) return power_on_failed(CVBR_ERR_INIT, rc, __LINE__);
  show_progress();
  if (const int rc = log_init(); rc != 0) return power_on_failed(CVBR_ERR_INIT, rc, __LINE__);
  if (const int rc = ServiceManagerInit(upgrade); rc != 0)
    return power_on_failed(CVBR_ERR_INIT, rc, __LINE__);
  if (const int rc = http_init(upgrade); rc != 0) return power_on_failed(CVBR_ERR_INIT, rc, __LINE__);
  if (const std::vector<const char*> missing = zuk::missing_entries(); !missing.empty()) {
    for (const char* name : missing) TRACE(MAIN_APP, "Entry not installed: %s", name);
    return power_on_failed(CVBR_ERR_INIT, 0, __LINE__);
  }

  if (upgrade != 0) {
    if (const int rc = cfgm_full_destroy(); rc != 0) return power_on_failed(CVBR_ERR_INIT, rc, __LINE__);
    if (const int rc = ServiceManagerResetCfg(); rc != 0) return power_on_failed(CVBR_ERR_INIT, rc, __LINE__);
    if (const int rc = process_after_update(); rc != 0) return power_on_failed(CVBR_ERR_INIT, rc, __LINE__);
    if (const int rc = ServiceManagerCommit(0); rc != 0) return power_on_failed(CVBR_ERR_INIT, rc, __LINE__);
  }

  // Without them card screens fail when they run; the browser starts all the
  // same, and each change of service loads them again.
  if (const int rc = cfgm_reload_icc_config(); rc != 0) TRACE(MAIN_APP, "cfgm_reload_icc_config: %d", rc);
  if (const int rc = cfgm_reload_mag_config(); rc != 0) TRACE(MAIN_APP, "cfgm_reload_mag_config: %d", rc);
  timers_initialize();
  if (const int rc = timers_load(); rc != 0) return power_on_failed(CVBR_ERR_INIT, rc, __LINE__);

  trace_unwritten("TermInfoCheckLibs", TermInfoCheckLibs());
  crash_check();
  http_fini();
  // Uncommitted, the variables are written again at the next power-on.
  if (const int rc = VarlibCommit(system_scope); rc < 0) TRACE(MAIN_APP, "VarlibCommit: %d", rc);

  if (int rc = 0; check_cache_is_modified(&rc) != 0) return rc;

  HmiDisplayClose();
  // Opened above to find out whether there is a printer; each run opens it
  // again.
  if (terminal_has_printer() != 0) {
    if (const int rc = HmiPrinterClose(); rc < 0) TRACE(MAIN_APP, "HmiPrinterClose: %d", rc);
  }
  cvbr_context.poweron_init = 1;
  return 0;
}

// Each step runs whatever the others answer: nothing could retry a step, and
// the shut-down also runs from the windows' task, where a trace would go to
// the printer.
int CvbrTerminate() {
  if (!cvbr_context.poweron_init) {
    (void)peripheral_close(1);  // always 0
    return 0;
  }
  if (cvbr_context.browser_init) cvbr_exit();
  (void)net_connection_down(1);  // closed even when the disconnect fails
  key_sys_list_set(1, nullptr);
  screen_close();
  cvbr_focus_free(cvbr_context.focus);
  cvbr_context.focus = nullptr;
  timers_close();
  (void)log_close();  // always 0
  http_fini();
  VarlibClose();
  (void)ServiceManagerClose();  // always 0
  (void)peripheral_close(1);    // always 0
  (void)icc_emv_close();        // frees the chip-card parser: always 0
  cvbr_context.poweron_init = 0;
  return 0;
}

int CvbrRunOnStartup() {
  if (Do_Not_Restart_The_Browser == 1 || !cvbr_context.poweron_init) return 0;
  auto v = cvbr_var_text(system_scope, "cvbr.run_on_startup");
  return v && *v == "yes" ? 1 : 0;
}
