// The id variables of the configuration objects.
#include "browser/cfgm/cfgm.h"
#include "browser/cfgm/cfgm_errors.h"
#include "browser/cfgm/cfgm_object.h"
#include "varlib/varlib.h"
#include "varlib/varlib_access.h"

namespace {

constexpr int kIdPerms = 24;

// The variable is declared where a document's vocabulary does not.
int write_id(tml_scope* scope, const char* name, uint32_t value) {
  // The store takes signed numbers, so an id above 2147483647 is kept as a negative one:
  // 4294967295 is written as -1.
  const auto number = static_cast<int32_t>(value);
  if (VarlibLookup(scope, name) != nullptr) return VarlibWriteInt(scope, name, number);
  return VarlibAddToScope(scope, name, TML_VAR_INT, &number, TML_VAR_INT, kIdPerms, VAR_CLASS_PERSISTENT, nullptr);
}

}  // namespace

// An object without an id variable counts as done: 0 is returned and nothing is written. The
// variables are not committed here; cfgm_read_config_from_files commits the system scope after its
// resets.
int cfgm_update_id(const autoconfig_object* object, uint32_t id, uint32_t ver) {
  if (object == nullptr || object->id_variable_name_id == nullptr) return 0;
  tml_scope* scope = system_scope;
  if (object->variable_for_terminal == 0) {
    auto current = VarlibGetScope(nullptr);
    if (!current) return CFGM_ERR_SCOPE;
    scope = *current;
  }
  if (scope == nullptr) return CFGM_ERR_SCOPE;
  // The id goes first. If the version then fails, the new id stays written beside the old version.
  if (const int rc = write_id(scope, object->id_variable_name_id, id); rc < 0) return rc;
  if (const int rc = write_id(scope, object->id_variable_name_ver, ver); rc < 0) return rc;
  return 0;
}

int cfgm_reset_id(const autoconfig_object* object) { return cfgm_update_id(object, 0, 0); }
