// Callees of modules being built alongside the engine, with the least bodies
// that let the engine run; their owners replace them.
#pragma once

#include <cstdint>
#include <functional>

#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_focus.h"

// --- renderer (browser/rnm): the render manager's interface.
enum rnm_navigation : int {
  RNM_RENDER = 0,
  RNM_DOWN = 1,
  RNM_UP = 2,
  RNM_PG_DN = 3,
  RNM_PG_UP = 4,
  RNM_LK_DN = 5,
  RNM_LK_UP = 6,
  RNM_NEXT = 7,
  RNM_PREV = 8,
  RNM_ENTER = 9,
  RNM_NUMKEY = 10,
  RNM_CLEAR = 11,
  RNM_SUBMIT = 12,
  RNM_CANCEL = 13,
};
enum navigation_mode : int {
  MESSAGE_ONLY = 0,
  WITH_INPUTS = 1,
  AUTO_SUBMIT = 2,
};
// Opens the screen at `uri`: null with RnmErrno set when it cannot.
rnm_cx* RnmInit(const char* uri);
int RnmClose(rnm_cx* rnm);
int RnmLoadContent(rnm_cx* rnm);
rnm_focus_element* RnmRender(rnm_cx* rnm, int command, rnm_focus_element* obj_id);
rnm_focus_element* RnmProcessTouch(rnm_cx* rnm, int16_t x, int16_t y);
int RnmRenderBaddata(rnm_cx* rnm, rnm_focus_element* element);
rnm_focus_element* RnmStopBaddata(rnm_cx* rnm);
// Until bad-data screens are built, a bad-data definition is this record.
struct rnm_pending_baddata {
  int max_attempts = 0;
  valref next;
};
int RnmGetMaxAattempts(void* baddata);
const valref* RnmGetBaddataNext(void* baddata);
int RnmGetTimeout(rnm_cx* rnm);
int RnmGetInactivityBeep(rnm_cx* rnm);
int RnmIsEmpty(rnm_cx* rnm);
int RnmIsKeyVariants(rnm_cx* rnm);
int RnmReqNavMode(rnm_cx* rnm, int mode);
void RnmRenderMode(int mode);
int RnmCleanFiles();
// Until the screen loader exists, a screen is what this fills in (by its
// address) after RnmInit; none: an empty display screen. Tests describe
// their screens through it.
using rnm_pending_screen_fn = std::function<int(rnm_cx* rnm)>;
void rnm_pending_set_screens(rnm_pending_screen_fn fn);

// --- request pipeline (browser/http).
// Fetches the page at `uri` into the cache; 0 or a negative code.
int http_retrieve(const char* uri);
int http_install_embedded();
int http_check_embedded();
int http_connect_cvgw(int update_mask, void* elem);
int http_cache_purge();
int http_full_destroy();
int http_send_terminal_capabilities();

// --- posts (browser/http/http_post.h).
int http_cancel(const char* post_id);
int send_offline_posts();
int http_print();
// Number of stored offline posts.
int http_offline_count();
