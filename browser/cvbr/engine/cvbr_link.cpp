// Following links: the special links, the address made absolute, the fetch
// decision and the switch of service.
#include <cstring>
#include <string>

#include "browser/cfgm/cfgm.h"
#include "browser/cvbr/engine/calls.h"
#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/cvbr_seams.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/rnm/rnm_cx.h"
#include "browser/services/manager/service_manager.h"
#include "utils/common/common_globals.h"
#include "utils/common/url.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/logic/compiled_logic.h"
#include "varlib/logic/valref.h"
#include "varlib/varlib.h"

namespace {

// The screen's cancel or menu link, evaluated after its scope is undone.
int screen_link(const valref* ref, std::string& out) {
  rnm_cx* rnm = cvbr_context.rnm;
  if (rnm == nullptr || ref == nullptr || !cvbr_has_link(*ref)) {
    cvbr_exception(CVBR_ERR_WRONG_LINK, __LINE__);
    return CVBR_ERR_WRONG_LINK;
  }
  // A screen without a scope has nothing to undo, so a negative answer matters only when there is
  // one. The link is then evaluated in the system scope instead.
  if (const int rc = VarlibUndo(rnm->pntScope); rc < 0 && rnm->pntScope != nullptr) {
    cvbr_exception_reason(CVBR_ERR_VARLIB, rc, __LINE__);
    return CVBR_ERR_VARLIB;
  }
  auto text = VarlibValref(ref, rnm->pntScope != nullptr ? rnm->pntScope : system_scope);
  if (!text) {
    cvbr_exception_reason(CVBR_ERR_VARLIB, text.error(), __LINE__);
    return CVBR_ERR_VARLIB;
  }
  // A link that names nothing is no link.
  if (text->size() == 0) {
    cvbr_exception(CVBR_ERR_WRONG_LINK, __LINE__);
    return CVBR_ERR_WRONG_LINK;
  }
  out = std::string(text->view().substr(0, CVBR_URI_MAX));
  return 0;
}

}  // namespace

// Turns a link into the current address and asks for a new screen. The special words are matched
// once, on the text passed in: an address that "back", "cancel" or "menu" yields is not matched
// against them again. Except for "return" and the cases that end in CVBR_ST_EXIT, every link that
// passes goes on to the common steps below.
int cvbr_follow_link(const char* link_in, int same_service) {
  if (link_in == nullptr || link_in[0] == '\0') {
    cvbr_exception_uri(CVBR_ERR_WRONG_URI, link_in != nullptr ? link_in : "unknown", __LINE__);
    return CVBR_ERR_WRONG_URI;
  }
  // Cut to CVBR_URI_MAX characters, which leaves room for the terminator in buffers of
  // CVBR_URI_MAX + 1.
  std::string target(link_in, strnlen(link_in, CVBR_URI_MAX));
  TRACE(MAIN_APP, "Current URI: %s", cvbr_context.uri);
  TRACE(MAIN_APP, "URI to set: %s", target.c_str());
  cvbr_context.canceled_by_user = 0;

  char service_name[CVBR_URI_MAX + 1] = {};
  if (target == "exit") {
    if (ServiceIsSystem() != 0 || cvbr_context.direct_service) {
      set_state(CVBR_ST_EXIT);
      return 0;
    }
    target = CVBR_IDLE_URI;
    CallsCancel();
  } else if (target == "return") {
    return process_return();
  } else if (target == "back") {
    auto prev = cvbr_var_text(system_scope, "cvbr.prev_screen");
    if (!prev) {
      cvbr_exception_reason(CVBR_ERR_VARLIB, prev.error(), __LINE__);
      return CVBR_ERR_VARLIB;
    }
    // The variable is read before the common steps overwrite it with the address being left, so
    // going back twice returns to the start: on B with A stored, the first "back" opens A and
    // stores B, the second opens B.
    target = prev->substr(0, CVBR_URI_MAX);
    TRACE(MAIN_APP, "Back to %s", target.c_str());
  } else if (target == "cancel" || target == "menu") {
    rnm_cx* rnm = cvbr_context.rnm;
    const valref* ref = rnm == nullptr ? nullptr : (target == "cancel" ? &rnm->cancel : &rnm->menu);
    if (const int rc = screen_link(ref, target); rc != 0) return rc;
  } else if (target == "idle://idle.tml") {
    if (cvbr_context.direct_service) {
      set_state(CVBR_ST_EXIT);
      return 0;
    }
    target = "/";
  } else {
    // An address without a service name leaves the name empty, which is
    // its answer: the service manager goes by the kind of address.
    (void)url_get_service_name(target, service_name);
  }

  // This has to stand after the "back" branch has read the old value and before the current
  // address is replaced.
  if (const int rc = cvbr_var_set_text(system_scope, "cvbr.prev_screen", cvbr_context.uri); rc < 0) {
    cvbr_exception_reason(CVBR_ERR_VARLIB, rc, __LINE__);
    return CVBR_ERR_VARLIB;
  }
  char resolved[CVBR_URI_MAX + 1] = {};
  // A relative target is resolved against the address being left, so cvbr_context.uri must not
  // change before this call.
  if (const int rc = url_follow_link(cvbr_context.uri, target, resolved); rc != 0) {
    cvbr_exception_uri(CVBR_ERR_WRONG_URI, target.c_str(), __LINE__);
    return CVBR_ERR_WRONG_URI;
  }
  if (std::strcmp(resolved, "/") == 0) cvbr_copy_uri(resolved, CVBR_IDLE_URI);
  cvbr_copy_uri(cvbr_context.uri, resolved);

  // The previous address was just written: compare with it.
  auto prev = cvbr_var_text(system_scope, "cvbr.prev_screen");
  // The flag is only raised here: a link within the same page leaves it as it was, and a variable
  // that cannot be read counts as a different page.
  if (!prev || url_same_page(*prev, cvbr_context.uri) == 0) cvbr_context.retrieve_uri = 1;

  if (same_service == 0) {
    const int rc = cvbr_seams().service_next(service_name, cvbr_context.uri);
    if (rc == SRV_ERR_NOT_RUNNABLE) {
      cvbr_exception_reason(CVBR_ERR_SERVICE_UNAVAILABLE, rc, __LINE__);
      return CVBR_ERR_SERVICE_UNAVAILABLE;
    }
    if (rc < 0) {
      cvbr_exception_reason(CVBR_ERR_SERVICE, rc, __LINE__);
      return CVBR_ERR_SERVICE;
    }
    // An answer of 1 passes keep as 0 and reloads the card configurations; 2 passes 1, and
    // change_service returns at once. Other non-negative answers skip the call.
    if (rc == 1 || rc == 2) {
      if (const int crc = change_service(rc == 1 ? 0 : 1); crc != 0) return crc;
    }
  }

  if (const int rc = cvbr_var_set_text(system_scope, "cvbr.current_uri", cvbr_context.uri); rc < 0) {
    cvbr_exception_reason(CVBR_ERR_VARLIB, rc, __LINE__);
    return CVBR_ERR_VARLIB;
  }
  set_state(CVBR_ST_NEW_SCREEN);
  return cvbr_err_pending();
}

// A null link is a quiet no-op, which lets callers pass an optional one. An empty text is an
// error, recorded with reason 0 because the evaluation itself did not fail.
int follow_valref_link(const valref* ref) {
  if (ref == nullptr) return 0;
  tml_scope* scope = cvbr_context.rnm != nullptr && cvbr_context.rnm->pntScope != nullptr
                         ? cvbr_context.rnm->pntScope
                         : system_scope;
  auto text = VarlibValref(ref, scope);
  if (!text || text->size() == 0) {
    cvbr_exception_reason(CVBR_ERR_VARLIB, text ? 0 : text.error(), __LINE__);
    return CVBR_ERR_VARLIB;
  }
  const std::string target(text->view().substr(0, CVBR_URI_MAX));
  return cvbr_follow_link(target.c_str(), 0);
}

// Writes the next address into dst without following it. The variants are tried in order and the
// first positive answer wins; the plain uri is used only when none applies.
int process_nextsc(const NextSc* nextsc, std::span<char> dst) {
  if (dst.empty()) return CVBR_ERR_VARLIB;
  dst[0] = '\0';
  tml_scope* scope = cvbr_context.rnm != nullptr && cvbr_context.rnm->pntScope != nullptr
                         ? cvbr_context.rnm->pntScope
                         : system_scope;
  // The smaller of the caller's buffer and a full address with its terminator. If room is 10, at
  // most 9 characters are copied below and the terminator lands at index 9 or earlier.
  const std::size_t room = std::min(dst.size(), CVBR_URI_MAX + 1);
  if (nextsc != nullptr) {
    for (const tml_variant& v : nextsc->variants) {
      const int rc = VarlibProcessVariant(&v, scope, dst.first(room));
      if (rc < 0) {
        cvbr_exception_reason(CVBR_ERR_VARLIB, rc, __LINE__);
        return CVBR_ERR_VARLIB;
      }
      if (rc > 0) return 0;
    }
  }
  // No variant applied, so the plain address is the last resort; a null nextsc also ends here as
  // an error.
  if (nextsc == nullptr || !VarlibIsValrefSpecified(&nextsc->uri)) {
    cvbr_exception(CVBR_ERR_VARLIB, __LINE__);
    return CVBR_ERR_VARLIB;
  }
  auto text = VarlibValref(&nextsc->uri, scope);
  if (!text || text->size() == 0) {
    cvbr_exception_reason(CVBR_ERR_VARLIB, text ? 0 : text.error(), __LINE__);
    return CVBR_ERR_VARLIB;
  }
  const std::size_t n = std::min(text->size(), room - 1);
  std::memcpy(dst.data(), text->view().data(), n);
  dst[n] = '\0';
  return 0;
}

// Reloads both card configurations unless keep is set. Any nonzero answer is a failure, and if the
// first reload fails the second is not tried.
int change_service(int keep) {
  if (keep != 0) return 0;
  if (const int rc = cfgm_reload_icc_config(); rc != 0) {
    cvbr_exception_reason(CVBR_ERR_UPDATE, rc, __LINE__);
    return CVBR_ERR_UPDATE;
  }
  if (const int rc = cfgm_reload_mag_config(); rc != 0) {
    cvbr_exception_reason(CVBR_ERR_UPDATE, rc, __LINE__);
    return CVBR_ERR_UPDATE;
  }
  return 0;
}
