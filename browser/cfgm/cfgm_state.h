// The configuration manager's RAM state: per object, the id received with
// the document being applied. A reply is decoded and applied in one call,
// so each object has at most one document in progress.
#pragma once

#include <cstdint>

#include "browser/cfgm/cfgm_object.h"

struct cfgm_received {
  bool valid = false;
  uint32_t id = 0;  // id in the high 16 bits, version in the low 16
};

// The received id of `object`'s document in progress.
cfgm_received& cfgm_received_of(const autoconfig_object& object);

struct tml_scope;
// VarlibBackup, or the test seam standing for it (cfgm_test_hooks.h).
int cfgm_scope_backup(tml_scope* scope);

// The id and version of a combined configuration id.
inline void CFGM_Split_Id_And_Version(uint32_t combined, uint32_t* id, uint32_t* ver) {
  *id = combined >> 16;
  *ver = combined & 0xFFFF;
}
