#include "browser/trans/trans_state.h"

#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/module_state.h"

trans_state& trans_glob() {
  static trans_state state;
  return state;
}

void trans_state::close_kept() {
  for (trans_rec& rec : services) {
    // Every write was flushed as it was made: a failing close loses nothing.
    if (rec.kept_fid != 0) (void)FileOpFileClose(rec.kept_fid);
    rec.kept_fid = 0;
    rec.kept_used = 0;
  }
}

void trans_state::reset() {
  close_kept();
  *this = trans_state{};
}

namespace {

const zuk::StateReset reset_trans{"trans", [] { trans_glob().reset(); }};

}  // namespace
