/*
 * Keeps the renderer's last error in rnm_glob and traces it. Constructors note their class there
 * beforehand, and the handler turns that context into one trace entry. The code itself outlives
 * the handler, for RnmErrno to read.
 */
#include "browser/rnm/rnm_error.h"

#include <algorithm>
#include <iterator>

#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "utils/common/errors.h"
#include "utils/tracelog/tracelog.h"

// Keeps the address only, so the record must outlive the report, as the static clss constants do.
void zuk::rnm::record_last_object(const Class& clss) { rnm_glob->err.class_id = &clss; }

void zuk::rnm::rnm_alloc_failed() { rnm_glob->err.rnm_errno = RNM_ERR_MEMORY; }

int rnm_error_handler(int code) {
  rnm_err_cx& err = rnm_glob->err;
  err.rnm_errno = code;
  if (std::find(std::begin(transparent_errors), std::end(transparent_errors), code) !=
      std::end(transparent_errors)) {
    tracelog_cv_post(2, trace_module_list::RNM, "%s", cvbr_errlow(code));
  } else {
    // An error can come while no screen is open, when there is no root to ask.
    const char* uri = rnm_glob->root != nullptr ? rnm_glob->root->uri.c_str() : "";
    const char* last = err.class_id != nullptr ? err.class_id->class_id : "Unknown";
    tracelog_cv_post(2, trace_module_list::RNM, "%s\nURI: %s\nResource URI: %s\nLast object: %s\nU32 errcode: %d",
                     cvbr_errlow(code), uri, err.resource_uri, last, err.u32_errcode);
  }
  err.u32_errcode = 0;
  err.resource_uri[0] = '\0';
  err.class_id = nullptr;
  return code;
}

int RnmErrno() { return rnm_glob->err.rnm_errno; }
