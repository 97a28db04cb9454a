// Least bodies of callees whose modules are being built alongside.
#include "browser/cvbr/engine/pending_callees.h"

#include <new>

#include "browser/http/http_request.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_global.h"
#include "utils/common/module_state.h"
#include "utils/common/url.h"

namespace {

rnm_pending_screen_fn& pending_screens() {
  static rnm_pending_screen_fn fn;
  return fn;
}

constexpr int kRnmInitError = -32902;
constexpr int kRnmMemory = -32901;

const zuk::StateReset reset_pending_callees{"cvbr_pending_callees", [] { pending_screens() = nullptr; }};

}  // namespace

void rnm_pending_set_screens(rnm_pending_screen_fn fn) {
  pending_screens() = std::move(fn);
}

// --- renderer

rnm_cx* RnmInit(const char* uri) {
  rnm_glob->reset();
  rnm_cx* rnm = new (std::nothrow) rnm_cx;
  if (rnm == nullptr) {
    rnm_error_handler(kRnmMemory);
    return nullptr;
  }
  rnm->uri = uri != nullptr ? uri : "";
  rnm->orig_type = DISPLAY_SCREEN;
  rnm->type = DISPLAY_SCREEN;
  rnm_glob->root = rnm;
  if (pending_screens()) {
    if (const int rc = pending_screens()(rnm); rc < 0) {
      rnm_error_handler(rc < -32900 && rc > -33000 ? rc : kRnmInitError);
      RnmClose(rnm);
      return nullptr;
    }
  }
  rnm_glob->scrtype = rnm->type;
  return rnm;
}

int RnmClose(rnm_cx* rnm) {
  if (rnm == nullptr) return 0;
  if (rnm_glob->root == rnm) rnm_glob->root = nullptr;
  clean_next_sc(&rnm->nextsc);
  clean_next_sc(&rnm->errorsc);
  delete rnm;
  return 0;
}

int RnmLoadContent(rnm_cx*) {
  return 0;
}

// Nothing is drawn and nothing takes the focus.
rnm_focus_element* RnmRender(rnm_cx*, int, rnm_focus_element*) {
  return nullptr;
}

rnm_focus_element* RnmProcessTouch(rnm_cx*, int16_t, int16_t) {
  return nullptr;
}

int RnmRenderBaddata(rnm_cx*, rnm_focus_element*) {
  return 0;
}

rnm_focus_element* RnmStopBaddata(rnm_cx*) {
  return nullptr;
}

int RnmGetMaxAattempts(void* baddata) {
  return baddata != nullptr ? static_cast<rnm_pending_baddata*>(baddata)->max_attempts : 0;
}

const valref* RnmGetBaddataNext(void* baddata) {
  return baddata != nullptr ? &static_cast<rnm_pending_baddata*>(baddata)->next : nullptr;
}

int RnmGetTimeout(rnm_cx*) {
  return 0;
}

int RnmGetInactivityBeep(rnm_cx*) {
  return 0;
}

int RnmIsEmpty(rnm_cx*) {
  return 0;
}

int RnmIsKeyVariants(rnm_cx* rnm) {
  if (rnm == nullptr) return 0;
  for (const tml_variant& v : rnm->nextsc.variants)
    if (v.key != VARIANT_NO_KEY) return 1;
  return 0;
}

int RnmReqNavMode(rnm_cx* rnm, int mode) {
  if (rnm == nullptr) return 0;
  // A screen without inputs, submits or anchors.
  return mode == MESSAGE_ONLY || mode == AUTO_SUBMIT ? 1 : 0;
}

void RnmRenderMode(int) {}

int RnmCleanFiles() {
  return 0;
}

// --- request pipeline

int http_retrieve(const char* uri) {
  // Embedded and variable addresses are installed already; the gateway
  // cannot be reached yet.
  const int cls = url_classify(uri != nullptr ? uri : "");
  if ((cls & (URL_EMBEDDED | URL_VARIABLE)) != 0) return 0;
  return HTTP_ERR_CONNECT;
}

int http_install_embedded() {
  return 0;
}

int http_check_embedded() {
  return 0;
}

int http_connect_cvgw(int, void*) {
  return HTTP_ERR_CONNECT;
}

int http_cache_purge() {
  return 0;
}

int http_full_destroy() {
  return 0;
}

int http_send_terminal_capabilities() {
  return HTTP_ERR_CONNECT;
}

// --- posts

int http_cancel(const char*) {
  return 0;
}

int send_offline_posts() {
  return 0;
}

int http_print() {
  return 0;
}

int http_offline_count() {
  return 0;
}
