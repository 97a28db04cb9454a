#include "browser/trans/trans_state.h"

#include "utils/common/module_state.h"

trans_state& trans_glob() {
  static trans_state state;
  return state;
}

namespace {

const zuk::StateReset reset_trans{"trans", [] { trans_glob().reset(); }};

}  // namespace
