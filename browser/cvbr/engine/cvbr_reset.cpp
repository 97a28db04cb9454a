// The hard reset: the code check, the soft reset of the page cache, and the
// full reset of every store, after which the browser stays down.
#include <cstring>
#include <string>

#include "browser/cfgm/cfgm.h"
#include "browser/parsers/card_parsers.h"
#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_internal.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_main.h"
#include "browser/cvbr/engine/cvbr_messages.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/http/http_post.h"
#include "browser/http/http_client.h"
#include "browser/http/http_init.h"
#include "browser/rnm/rnm.h"
#include "browser/trans/trans.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/common_globals.h"
#include "utils/logger/ulog.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"

namespace {

constexpr std::size_t kCodeMax = 10;

// True when the user entered the expected code.
bool code_accepted() {
  std::string expected = "583046";
  const char* prompt = "ZUK HARD RESET\nDB is corrupted\nDEFAULT code:";
  if (cvbr_context.poweron_init) {
    auto pin = cvbr_var_text(system_scope, "cvbr.pin_on_reset");
    if (pin && !pin->empty()) {
      expected = *pin;
      prompt = "ZUK HARD RESET\nEnter the code:";
    }
  }
  // Without the display and keys no code can be read: the reading fails and
  // nothing is reset.
  if (const int rc = hmi_open(); rc != 0) TRACE(MAIN_APP, "hmi_open: %d", rc);
  char entered[kCodeMax + 1] = {};
  int ok = 0;
  if (hmi_unsecure_pin(prompt, entered, kCodeMax, &ok) != 0 || ok == 0) {
    hmi_close();
    return false;
  }
  if (std::strncmp(entered, expected.c_str(), kCodeMax) != 0) {
    (void)hmi_mess("Wrong code!", CVBR_KEY_ENTER);  // answers only the number of lines
    hmi_close();
    return false;
  }
  hmi_close();
  return true;
}

// One step of a reset: the message, then the store destroyed. A store that
// fails to go is traced; the reset goes on with the next, as stopping half
// way would leave the terminal no better off.
void step(const char* message, const char* name, int (*destroy)()) {
  (void)disp_mess(message);  // answers only the number of lines
  if (const int rc = destroy(); rc < 0) TRACE(MAIN_APP, "%s: %d", name, rc);
}

}  // namespace

int CvbrReset(const char* message, int soft) {
  if (Do_Not_Restart_The_Browser == 1) return 0;
  if (message == nullptr && !code_accepted()) return 0;

  CvbrTerminate();
  // The reset does not need the display: without it, it runs unseen.
  if (const int rc = hmi_open(); rc != 0) TRACE(MAIN_APP, "hmi_open: %d", rc);
  if (message != nullptr) (void)hmi_mess(message, CVBR_KEY_TIMEOUT);  // answers only the number of lines

  if (soft != 0) {
    step("Step 1 of 1\nPlease wait", "http_full_destroy", http_full_destroy);
    (void)disp_mess("DONE");  // answers only the number of lines
  } else {
    step("Moravik Browser RESET\nStep 1/6\nPlease wait", "cfgm_full_destroy", cfgm_full_destroy);
    step("Moravik Browser RESET\nStep 2/6\nPlease wait", "http_full_destroy", http_full_destroy);
    step("Moravik Browser RESET\nStep 3/6\nPlease wait", "log_full_destroy", log_full_destroy);
    step("Moravik Browser RESET\nStep 4/6\nPlease wait", "parser_full_destroy", parser_full_destroy);
    step("Moravik Browser RESET\nStep 5/6\nPlease wait", "TransFullDestroy", TransFullDestroy);
    step("Moravik Browser RESET\nStep 6/6\nPlease wait", "VarlibFullDestroy", VarlibFullDestroy);
    (void)disp_mess("Moravik Browser RESET\nDONE");  // answers only the number of lines
    cvbr_remove_marker("cvbr.cfg");
    (void)hmi_mess("Please restart the terminal", CVBR_KEY_TIMEOUT);  // answers only the number of lines
    hmi_close();
    Do_Not_Restart_The_Browser = 1;
    return 0;
  }
  hmi_close();
  return 0;
}
