// The initialisation keeps no state between runs but its test seam.
#include "browser/initm/initm_state.h"

#include "browser/initm/initm_test_hooks.h"
#include "utils/common/module_state.h"
#include "varlib/varlib.h"

namespace {

initm_commit_fn initm_commit_hook = nullptr;  // null: the store's

const zuk::StateReset reset_initm{"initm", [] { initm_commit_hook = nullptr; }};

}  // namespace

void initm_set_commit(initm_commit_fn commit) {
  initm_commit_hook = commit;
}

int initm_commit(tml_scope* scope) {
  return initm_commit_hook != nullptr ? initm_commit_hook(scope) : VarlibCommit(scope);
}
