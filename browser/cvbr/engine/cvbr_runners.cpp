// Screens that run something: built-in functions, submits, transactions,
// calls, and the return from a called service.
#include <cstdlib>
#include <cstring>
#include <string>

#include "browser/cfgm/cfgm.h"
#include "browser/cvbr/engine/calls.h"
#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_internal.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/cvbr_seams.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/cvbr/engine/fpm.h"
#include "browser/http/http_post.h"
#include "browser/http/http_client.h"
#include "browser/initm/blank_init.h"
#include "browser/http/http_init.h"
#include "browser/rnm/rnm.h"
#include "browser/trans/trans.h"
#include "browser/services/manager/service_manager.h"
#include "browser/services/services.h"
#include "network/media/net_connection.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/terminfo/terminal_caps.h"
#include "utils/common/common_globals.h"
#include "utils/common/errors.h"
#include "utils/common/pw_error_codes.h"
#include "utils/common/url.h"
#include "utils/logger/ulog.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/logic/compiled_logic.h"
#include "varlib/logic/valref.h"

namespace {

constexpr int kPostWithContent = 3;

// cfgm_cvbr_update's answer when the browser must exit after the update.
constexpr int kUpdateExits = 3;

int fail(int code, int reason, int line) {
  cvbr_exception_reason(code, reason, line);
  return code;
}

zuk::Error fail_step(int code, int reason, int line) {
  return zuk::Error{fail(code, reason, line)};
}

// The connection-error screen after a failed submit or transaction: the
// cancel link when the user cancelled, else the screen's econn (its first
// variant whose condition holds, else its default address). The page learns
// how the exchange ended, as an error page would: "err.code.high" holds the
// submit's code (-32401 no connection, -32403 the post not sent whole,
// -32404 sent but no answer, so its outcome is unknown), "err.code.low" the
// first error behind it (-34568 STOP, -34567 the wait's time-out, ...).
int follow_econn(const NextSc& econn, int code) {
  cvbr_write_err_codes(cvbr_error_code, code);
  cvbr_error_code = 0;
  rnm_cx* rnm = cvbr_context.rnm;
  if (cvbr_context.canceled_by_user && rnm != nullptr && cvbr_has_link(rnm->cancel)) {
    cvbr_context.canceled_by_user = 0;
    return cvbr_follow_link("cancel", 0);
  }
  tml_scope* scope = rnm != nullptr && rnm->pntScope != nullptr ? rnm->pntScope : system_scope;
  char target[CVBR_URI_MAX + 1] = {};
  for (const tml_variant& v : econn.variants) {
    const int rc = VarlibProcessVariant(&v, scope, target);
    if (rc < 0) return fail(CVBR_ERR_ECONN, rc, __LINE__);
    if (rc > 0) return cvbr_follow_link(target, 0);
  }
  if (VarlibIsValrefSpecified(&econn.uri)) {
    auto text = VarlibValref(&econn.uri, scope);
    if (!text) return fail(CVBR_ERR_ECONN, text.error(), __LINE__);
    cvbr_copy_uri(target, text->c_str());
  }
  if (target[0] == '\0') return fail(CVBR_ERR_ECONN_INVALID, 0, __LINE__);
  return cvbr_follow_link(target, 0);
}

}  // namespace

cvbr::Step process_callfunc(int number) {
  switch (number) {
    case 0: {
      auto id = cvbr_var_text(system_scope, "cvbr.post_id");
      if (!id) return fail_step(CVBR_ERR_VARLIB, id.error(), __LINE__);
      // Post ids are numbers; text that is none names no post.
      const auto post_id = static_cast<uint32_t>(std::strtoul(id->c_str(), nullptr, 10));
      if (const int rc = http_cancel(post_id); rc < 0) return fail_step(CVBR_ERR_HTTP, rc, __LINE__);
      return cvbr::Outcome::proceed;
    }
    case 1:
      if (const int rc = http_cache_purge(); rc < 0) return fail_step(CVBR_ERR_HTTP, rc, __LINE__);
      cvbr_context.retrieve_uri = 1;
      return cvbr::Outcome::proceed;
    case 2:
      if (const int rc = http_connect_cvgw(CVBR_CONNECT_ALL, nullptr); rc < 0)
        return fail_step(CVBR_ERR_HTTP, rc, __LINE__);
      return cvbr::Outcome::proceed;
    case 3:
      if (const int rc = blank_configure(); rc != 0) return fail_step(CVBR_ERR_INITM, rc, __LINE__);
      // Without the capabilities the gateway keeps the ones it has: the set-up
      // goes on. The connection opened for them is the one the pages' request
      // below processes and closes.
      if (const int rc = http_send_terminal_capabilities(); rc < 0)
        TRACE(MAIN_APP, "http_send_terminal_capabilities: %d", rc);
      if (const int rc = ServiceManagerPurge(); rc < 0) return fail_step(CVBR_ERR_SERVICE, rc, __LINE__);
      cvbr_context.retrieve_uri = 1;
      if (const int rc = http_connect_cvgw(CVBR_CONNECT_ALL, nullptr); rc < 0)
        return fail_step(CVBR_ERR_HTTP, rc, __LINE__);
      return cvbr::Outcome::proceed;
    case 4:
      if (const int rc = http_print(cvbr_context.rnm); rc < 0) return fail_step(CVBR_ERR_HTTP, rc, __LINE__);
      if (const int rc = screen_init(1, 1); rc != 0) return zuk::Error{rc};
      return cvbr::Outcome::stay;
    case 5:
      if (const int rc = net_connection_down(1); rc < 0) return fail_step(CVBR_ERR_NET_MEDIA, rc, __LINE__);
      return cvbr::Outcome::proceed;
    case 6:
      if (terminal_has_touchscreen() == 0) return fail_step(CVBR_ERR_NO_TOUCH, 0, __LINE__);
      if (const int rc = HmiTouchCalibrate(); rc < 0) return fail_step(CVBR_ERR_TOUCH_CALIB, rc, __LINE__);
      return cvbr::Outcome::proceed;
    case 7: {
      auto log = cvbr_var_text(system_scope, "cvbr.log_id");
      if (!log) return fail_step(CVBR_ERR_VARLIB, log.error(), __LINE__);
      const char* service = ServiceGetCurrent();
      if (const int rc = clear_ulog(log->c_str(), service != nullptr ? service : "SYST"); rc != 0)
        return fail_step(CVBR_ERR_ULOG, rc, __LINE__);
      return cvbr::Outcome::proceed;
    }
    case 8: {
      cvbr_remove_marker("isrunning");
      const int rc = cfgm_cvbr_update();
      if (rc < 0) return fail_step(CVBR_ERR_UPDATE, rc, __LINE__);
      return rc == kUpdateExits ? cvbr::Outcome::exit : cvbr::Outcome::proceed;
    }
    case 9:
      if (const int rc = send_offline_posts(nullptr); rc < 0) return fail_step(CVBR_ERR_HTTP, rc, __LINE__);
      return cvbr::Outcome::proceed;
    case 10:
      if (const int rc = ServiceManagerPurge(); rc < 0) return fail_step(CVBR_ERR_SERVICE, rc, __LINE__);
      return cvbr::Outcome::proceed;
    default:
      return fail_step(CVBR_ERR_CALCFUNC, number, __LINE__);
  }
}

int process_submit() {
  rnm_cx* rnm = cvbr_context.rnm;
  char address[CVBR_URI_MAX + 1] = {};
  // The first error of this exchange, not of an earlier one, reaches the page.
  cvbr_error_code = 0;
  const int rc = cvbr_seams().submit(cvbr_context.fpm, address, sizeof address);
  if (rc < 0) {
    if (rnm == nullptr) return fail(CVBR_ERR_ECONN, rc, __LINE__);
    return follow_econn(rnm->customScrProps.submit.econn, rc);
  }
  TRACE(MAIN_APP, "Submit OK. URI/screen: %s", address);
  if (rc == kPostWithContent) {
    TRACE(MAIN_APP, "POST with content");
    char clean[CVBR_URI_MAX + 1] = {};
    if (url_cleanup(address, clean) == 0) cvbr_copy_uri(cvbr_context.uri, clean);
    set_state(CVBR_ST_NEW_SCREEN);
    cvbr_context.retrieve_uri = 0;
    return cvbr_err_pending();
  }
  if (address[0] != '\0') return cvbr_follow_link(address, 0);
  set_state(CVBR_ST_NEXTSC);
  return cvbr_err_pending();
}

int process_trans() {
  rnm_cx* rnm = cvbr_context.rnm;
  if (rnm == nullptr) return fail(CVBR_ERR_TRANS, 0, __LINE__);
  char address[CVBR_URI_MAX + 1] = {};
  const TransScrProps& trans = rnm->customScrProps.trans;
  // As for a submit screen: the page learns of this step's errors only.
  if (trans.type != TRANS_STEP_CONFIRM) cvbr_error_code = 0;
  const int rc = TransRun(rnm->pntScope, &rnm->customScrProps.trans, address);
  if (rc == 0) {
    if (address[0] != '\0') return cvbr_follow_link(address, 0);
    set_state(CVBR_ST_NEXTSC);
    return cvbr_err_pending();
  }
  // A submit step sends its connection errors to its own screen.
  if (trans.type == TRANS_STEP_SUBMIT) return follow_econn(trans.body.txnsubmit.econn, rc);
  if (trans.type == TRANS_STEP_NEW || trans.type == TRANS_STEP_RECONCILE) {
    // The page's error screen tells why, with the step's own code beside
    // -32621, rather than a cancel link leaving it untold. An end of day's
    // code says what became of the day it sent: -32401 or -32403, nothing
    // of it reached the gateway (-32401 too when no connection could be
    // had while stored sales of an earlier day went first); -32404, sent
    // and no answer read, STOP during the wait included; -32422, the
    // gateway answered with an error or an answer that cannot be read (the
    // last two keep the day apart, sent again as it was at the next end of
    // day); -34614, an earlier day's document could not be read back (its
    // sales go one record file each); -34609, the stored sales the gateway
    // has not taken leave no room for the day's files (nothing posted);
    // STOP's -34568 when the merchant stopped the step before the day was
    // sent; else the transactions' own code (-346xx) of a file or variable
    // that failed. Whether the day sent was an earlier one, and what still
    // waits, the page reads from the step's variables. Screens compiled
    // before keep their records: only the codes are new.
    const bool stopped = cvbr_context.canceled_by_user || cvbr_error_code == NT_ERR_KEYWAIT_CANCEL;
    cvbr_context.canceled_by_user = 0;
    cvbr_error_code = stopped && rc != HTTP_ERR_RECEIVE ? NT_ERR_KEYWAIT_CANCEL : rc;
  }
  return fail(CVBR_ERR_TRANS, rc, __LINE__);
}

int process_call() {
  char address[CVBR_URI_MAX + 1] = {};
  rnm_cx* rnm = cvbr_context.rnm;
  const int rc = CallDo(rnm != nullptr ? &rnm->customScrProps.call : nullptr, address);
  if (rc < 0) {
    cvbr_exception(rc, __LINE__);
    return rc;
  }
  if (address[0] == '\0') {
    set_state(CVBR_ST_NEXTSC);
    return cvbr_err_pending();
  }
  if (const int crc = change_service(0); crc != 0) return crc;
  return cvbr_follow_link(address, 1);
}

int process_return() {
  char address[CVBR_URI_MAX + 1] = {};
  const int rc = CallVasEnd(address);
  if (rc == CVBR_ERR_VAS_STACK_EMPTY) {
    if (cvbr_context.buff_out != nullptr && cvbr_context.out_size > 0 && cvbr_context.serv_ifc[0] != '\0') {
      char syst[] = "SYST";
      const int size =
          ServiceInterfaceReturn(cvbr_context.buff_out, cvbr_context.out_size, cvbr_context.serv_ifc, syst);
      if (size < 0) return fail(CVBR_ERR_SERVICE, size, __LINE__);
      cvbr_context.ret_size = size;
      set_state(CVBR_ST_EXIT);
    }
    return cvbr_err_pending();
  }
  if (rc < 0) return fail(CVBR_ERR_VAS_STACK, rc, __LINE__);
  const int frc = cvbr_follow_link(address, 1);
  set_state(CVBR_ST_NEW_SCR_NXT);
  return frc;
}
