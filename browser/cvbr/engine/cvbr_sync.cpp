// What the scheduler's service synchronisation reads and runs: the settings
// of the system scope and the service manager's synchronisation.
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_timers.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/cvbr/scheduler.h"
#include "browser/services/manager/service_manager.h"
#include "utils/common/common_globals.h"
#include "varlib/varlib.h"

namespace {

int read_sync_settings(schdl_sync_settings* out) {
  const auto days = cvbr_var_text(system_scope, "cvbr.sync.day");
  const auto repeat = cvbr_var_int(system_scope, "cvbr.sync.repeat");
  // The type is checked before the read because the raw pointer is cast to a tml_datetime below;
  // another type would be misread.
  if (!days || !repeat || VarlibGetType(system_scope, "cvbr.sync.time") != TML_VAR_DATE)
    return CVBR_ERR_VARLIB;
  const auto time = VarlibRead(system_scope, "cvbr.sync.time");
  if (!time) return CVBR_ERR_VARLIB;
  out->days = *days;
  // A variable that is declared but holds no value reads as a null pointer and gives an all-zero
  // time.
  out->time = *time != nullptr ? *static_cast<const tml_datetime*>(*time) : tml_datetime{};
  // Negative counts become 0; a plain cast would turn -1 into 4294967295.
  out->repeat = *repeat > 0 ? static_cast<uint32_t>(*repeat) : 0;
  return 0;
}

}  // namespace

// Called by timers_load before it adds the scheduler timer, whose expiry runs the scheduler's
// check.
void cvbr_install_scheduler_sources() {
  schdl_read_sync_settings.install(read_sync_settings);
  schdl_sync_task.install(ServiceManagerSync);
}
