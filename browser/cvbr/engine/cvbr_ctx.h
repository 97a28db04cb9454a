// The browser's run-time record: the current page, the state machine's
// states, the open screen's contexts, the eight timers and the run's flags.
#pragma once

#include <cstddef>
#include <cstdint>

#include "peripherals/timers/timers.h"
#include "utils/common/list.h"

struct rnm_cx;
struct fpm_cx;
struct cvbr_focus;
struct valref;

// Addresses hold at most this many characters (buffers of one more).
inline constexpr std::size_t CVBR_URI_MAX = 128;

// The browsing states, in the order their numbers give.
enum CvbrSate : int {
  CVBR_ST_NEW_SCREEN = 0,
  CVBR_ST_SCR_INIT = 1,
  CVBR_ST_SCR_REFRESH = 2,
  CVBR_ST_KEY_WAIT = 3,
  CVBR_ST_KBRD_WIDGET = 4,
  CVBR_ST_KEY_PROC = 5,
  CVBR_ST_FORM = 6,
  CVBR_ST_BADDATA = 7,
  CVBR_ST_NEXTSC = 8,
  CVBR_ST_EXIT = 9,
  CVBR_ST_IDLE = 10,
  CVBR_ST_NEW_SCR_NXT = 11,
  CVBR_ST_SCR_INIT_NXT = 12,
};

enum CvbrStatus : int {
  CVBR_INIT_ERROR = -1,
  CVBR_READY = 0,
  CVBR_SHUTDOWN = 1,
};

// Bits of per_mask.
inline constexpr int CVBR_PER_KEYBOARD = 1;
inline constexpr int CVBR_PER_TOUCH = 2;
inline constexpr int CVBR_PER_TIMERS = 64;

struct cvbr_ctx {
  char uri[CVBR_URI_MAX + 1] = {};
  CvbrSate state = CVBR_ST_NEW_SCREEN;
  CvbrSate state_wanted = CVBR_ST_NEW_SCREEN;
  rnm_cx* rnm = nullptr;
  fpm_cx* fpm = nullptr;
  void* signature = nullptr;
  cvbr_focus* focus = nullptr;
  timer scr_timer{};
  timer scr_idle_timer{};
  timer backlight_timer{};
  timer blink_timer{};
  timer inactivity_beep_timer{};
  timer watchdog_timer{};
  timer scheduler_timer{};
  timer cache_timer{};
  const valref* to_uri = nullptr;
  int per_mask = 0;
  int baddata_cnt = 0;
  uint8_t watchdog_state = 0;
  unsigned poweron_init : 1 = 0;
  unsigned browser_init : 1 = 0;
  unsigned retrieve_uri : 1 = 0;
  unsigned scr_wait_flag : 1 = 0;
  unsigned baddata_flag : 1 = 0;
  unsigned key_variants : 1 = 0;
  unsigned canceled_by_user : 1 = 0;
  unsigned direct_service : 1 = 0;
  unsigned attacked : 1 = 0;
  unsigned exit_by_to : 1 = 0;
  unsigned inactivity_beep : 1 = 0;
  unsigned screen_undrawn : 1 = 0;  // set up, not yet drawn: its first drawing drops the keys before it
  char attacked_sid[5] = {};
  char serv_ifc[CVBR_URI_MAX + 1] = {};
  char* buff_out = nullptr;
  int out_size = 0;
  int ret_size = 0;
};
using CvbrCtx = cvbr_ctx;

extern CvbrCtx cvbr_context;

// Set by the full hard reset: every public entry then returns 0 at once.
extern int Do_Not_Restart_The_Browser;
// A blank-terminal or update pass ran on an initialised terminal and the
// gateway is still owed a connection.
extern int mnt_proc_pending;
// The link being followed, the screen's resolved error screen and cancel
// link. In a namespace: the platform's C library has a function `link`.
namespace cvbr {
extern char link[CVBR_URI_MAX + 1];
extern char error_link[CVBR_URI_MAX + 1];
extern char cancel_link[CVBR_URI_MAX + 1];
}  // namespace cvbr

// Zeroes cvbr_context and unlinks its timers from the timer list.
void cvbr_context_clear();

// Copies at most CVBR_URI_MAX characters of `src` into a buffer of
// CVBR_URI_MAX + 1 bytes.
void cvbr_copy_uri(char* dst, const char* src);

// The system scope's variables the engine reads and writes.
inline constexpr const char* CVBR_EMBEDDED_URI = "emb://embedded.tml";
// Where a run starts after one that did not end: the start page's notice of
// it, answered before anything else.
inline constexpr const char* CVBR_CRASH_NOTICE_URI = "emb://embedded.tml#notice";
inline constexpr const char* CVBR_EMBEDDED_ERROR_URI = "emb://embedded.tml#error";
inline constexpr const char* CVBR_IDLE_URI = "/vas/services/idle.tml";
inline constexpr const char* CVBR_STARTUP_URI = "/vas/services/idle.tml#startup";
