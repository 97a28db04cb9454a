// The configuration manager's life with the browser: set-up after an
// update, erasing, reloading the card parsers' tables, and the browser
// update the gateway orders.
#include <string>

#include "browser/cfgm/cfgm.h"
#include "browser/cfgm/cfgm_card_parser.h"
#include "browser/cfgm/cfgm_errors.h"
#include "browser/cfgm/cfgm_object.h"
#include "browser/cfgm/cfgm_response.h"
#include "browser/cfgm/cfgm_services.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "platforms/terminal/inter_app/app_update.h"
#include "utils/common/common_globals.h"
#include "utils/common/progress_bar.h"
#include "utils/files/file_io.h"
#include "varlib/varlib.h"
#include "varlib/varlib_access.h"

namespace {

// AppUpdate's answer when the update starts: the browser must then exit.
constexpr int kUpdateStarted = 1;
constexpr int kExitForUpdate = 3;

// Tells `parser` to read its tables again when the active service has the
// configuration `which`.
int reload(const autoconfig_object& object, cfgm_cfg which, const char* parser) {
  cfgm_service service;
  if (cfgm_service_get(nullptr, &service) != 0 || service.cfg_id(which) == 0) return 0;
  const int rc = cfgm_do_single_parser(parser, "init", 0);
  if (rc >= 0) return 0;
  cfgm_trace_failure(object, rc);
  return rc;
}

}  // namespace

int cfgm_init_once() {
  char dir[FILEOP_MAX_NAME + 1];
  if (const int rc = FileOpDirPath(ST_CFGM, dir, sizeof dir); rc != 0) return rc;
  if (const int rc = path_init(dir); rc != 0) return rc;
  // A document that fails is traced; the gateway sends its own.
  (void)cfgm_read_config_from_files();
  return 0;
}

int cfgm_read_config_from_files() {
  int result = 0;
  for (const autoconfig_object* object : g_autoconfig_list) {
    progress_bar("cvbr.msg.config_updating");
    const int rc = parse_file_and_configure(*object, nullptr);
    if (rc == 2) continue;  // not installed
    (void)cfgm_reset_id(object);  // the gateway's next answer sets them
    if (rc != 0) result = CFGM_ERR_CONFIGURE;
  }
  if (system_scope != nullptr && VarlibCommit(system_scope) < 0) result = CFGM_ERR_CONFIGURE;
  return result;
}

int cfgm_full_destroy() {
  char dir[FILEOP_MAX_NAME + 1];
  if (const int rc = FileOpDirPath(ST_CFGM, dir, sizeof dir); rc != 0) return rc;
  const int rc = file_erase_dir(dir, nullptr);
  return rc == FILEOP_ERR_PATH_NOT_FOUND || rc == FILEOP_ERR_FILE_NOT_FOUND ? 0 : rc;
}

int cfgm_reload_icc_config() { return reload(g_icc_autoconfig, cfgm_cfg::icc, "icc_emv"); }

int cfgm_reload_mag_config() { return reload(g_mag_autoconfig, cfgm_cfg::mag, "mag"); }

int update_mag_config() { return parse_file_and_configure(g_mag_autoconfig, "mb"); }

int cfgm_cvbr_update() {
  auto itid = VarlibReadString(system_scope, "terminal.itid");
  if (!itid) return CFGM_ERR_CONFIGURE;
  std::string id(*itid);
  // No gateway contact is due before the update is over.
  const tml_datetime far_future{2170, 1, 1, 0, 0, 0, 0, 0};
  if (VarlibWrite(system_scope, "cvbr.next_update", &far_future) < 0 || VarlibCommit(system_scope) < 0)
    return CFGM_ERR_SET_TIMESTAMP;
  const int rc = AppUpdate(id.data());
  return rc == kUpdateStarted ? kExitForUpdate : rc;
}
