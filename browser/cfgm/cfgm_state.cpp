/*
 * Keeps the configuration manager's state in the single object cfgm_glob, so that one reset brings
 * all of it back to its defaults. The accessors hand out references into it, and callers change
 * the shared state directly through them.
 */
#include "browser/cfgm/cfgm_state.h"

#include <array>

#include "browser/cfgm/cfgm_hcl.h"
#include "browser/cfgm/cfgm_iin.h"
#include "browser/cfgm/cfgm_test_hooks.h"
#include "utils/common/module_state.h"
#include "varlib/varlib.h"

namespace {

struct cfgm_module {
  std::array<cfgm_received, CFGM_SLOTS> received{};
  cfgm_scope_backup_fn backup = nullptr;  // test seam; null: the store's
  cfgm_iin_lists iins;                    // the magnetic-card document's ranges
  cfgm_hotcards hotcards;                 // the hot-card document's cards

  void reset() { *this = cfgm_module{}; }
};

cfgm_module cfgm_glob;

const zuk::StateReset reset_cfgm{"cfgm", [] { cfgm_glob.reset(); }};

}  // namespace

cfgm_received& cfgm_received_of(const autoconfig_object& object) {
  // A slot number outside the array falls back to the test slot, so objects with such numbers
  // share one received id.
  const std::size_t slot = object.slot < CFGM_SLOTS ? object.slot : std::size_t{CFGM_SLOT_TEST};
  return cfgm_glob.received[slot];
}

int cfgm_scope_backup(tml_scope* scope) {
  return cfgm_glob.backup != nullptr ? cfgm_glob.backup(scope) : VarlibBackup(scope);
}

cfgm_iin_lists& cfgm_iins() { return cfgm_glob.iins; }

cfgm_hotcards& cfgm_hotcard_state() { return cfgm_glob.hotcards; }

void cfgm_set_scope_backup(cfgm_scope_backup_fn backup) { cfgm_glob.backup = backup; }
