/*
 * Keeps two replaceable hooks, a table of calls and a function that opens screens, both starting
 * out on the real implementations. Callers fetch them anew through cvbr_seams() and
 * cvbr_open_screen(), so a replacement takes effect from the next call. The registered state reset
 * puts both back.
 */
#include "browser/cvbr/engine/cvbr_seams.h"

#include "browser/cvbr/engine/fpm.h"
#include "browser/rnm/rnm.h"
#include "browser/services/manager/service_manager.h"
#include "utils/common/common_globals.h"
#include "utils/common/module_state.h"

namespace {

int real_is_secured() {
  return terminal_is_secured();
}

constexpr cvbr_seam_calls kReal{ServiceNext, real_is_secured, FpmTForm, FpmProcessSubmit};

const cvbr_seam_calls* g_seams = &kReal;
cvbr_screen_opener g_opener = RnmInit;

const zuk::StateReset reset_cvbr_seams{"cvbr_seams", [] {
                                         g_seams = &kReal;
                                         g_opener = RnmInit;
                                       }};

}  // namespace

const cvbr_seam_calls& cvbr_seams() {
  return *g_seams;
}

// Only the pointer is kept, so the table must outlive its installation. Null also stands for the
// real table in the result, so passing that result back restores the earlier state.
const cvbr_seam_calls* cvbr_set_seams(const cvbr_seam_calls* calls) {
  const cvbr_seam_calls* prev = g_seams == &kReal ? nullptr : g_seams;
  g_seams = calls != nullptr ? calls : &kReal;
  return prev;
}

cvbr_screen_opener cvbr_set_screen_opener(cvbr_screen_opener opener) {
  const cvbr_screen_opener prev = g_opener == RnmInit ? nullptr : g_opener;
  g_opener = opener != nullptr ? opener : RnmInit;
  return prev;
}

rnm_cx* cvbr_open_screen(const char* uri) {
  return g_opener(uri);
}
