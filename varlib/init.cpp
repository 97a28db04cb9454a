// The store's start and end, and the hooks through which the modules below
// it reach the system scope.
#include <cstring>

#include "platforms/terminal/filemngt/file_op.h"
#include "platforms/terminal/terminfo/terminfo.h"
#include "utils/common/common_globals.h"
#include "utils/common/errors.h"
#include "utils/files/file_io.h"
#include "utils/common/var_text_reader.h"
#include "utils/tracelog/err_description.h"
#include "varlib/builtin_vars.h"
#include "varlib/cast.h"
#include "varlib/var_files.h"
#include "varlib/varlib.h"
#include "varlib/varlib_glob.h"

void varlib_write_err_reset();  // error_report.cpp

namespace {

constexpr int kPathSize = 81;

// Integer settings that exist on every terminal, whatever its configuration.
constexpr const char* kAlwaysDeclared[] = {"cvbr.sarea_id", "cvbr.us_number", "cvbr.bank_id"};

// Without a system scope the text is dropped, and a failed write is ignored, since the hook has no
// way to report either.
void write_err_description(const char* text) {
  if (system_scope != nullptr)
    (void)VarlibCast(system_scope, "err.description", text, TML_VAR_STRING, nullptr, 0);
}

// The variable's value as text, cut to fit.
bool read_var_text(var_scope_ref where, const char* name, std::span<char> out) {
  // Reads come from the system scope unless the caller asks for the current service, whose scope
  // is looked up anew on each call.
  tml_scope* scope = system_scope;
  if (where == var_scope_ref::current_service) {
    auto current = VarlibGetScope(nullptr);
    if (!current) return false;
    scope = *current;
  }
  if (scope == nullptr || VarlibExists(scope, name, 0) == 0) return false;
  const tml_variable_type type = VarlibGetType(scope, name);
  auto value = VarlibRead(scope, name);
  // A variable that exists but holds no value gives false, just as an unknown one does, so the
  // caller can't tell the two apart.
  if (!value || *value == nullptr) return false;
  void* text = nullptr;
  const int rc = VarlibConvert(*value, type, TML_VAR_STRING, nullptr, &text);
  if (rc < 0) return false;
  std::strncpy(out.data(), static_cast<const char*>(text), out.size());
  std::free(text);
  return true;
}

int write_system_text(const char* name, const char* value) {
  // With no system scope the write is skipped and still counts as success (0).
  if (system_scope == nullptr) return 0;
  return VarlibCast(system_scope, name, value, TML_VAR_STRING, nullptr, 0);
}

// Sets or clears the four hooks together, so the modules below hold either all of these functions
// or null for each.
void install_hooks(bool on) {
  terminfo_set_var_writer(on ? write_system_text : nullptr);
  cvbr_set_err_vars_reset(on ? varlib_write_err_reset : nullptr);
  tracelog_set_err_description_writer(on ? write_err_description : nullptr);
  common_set_var_text_reader(on ? read_var_text : nullptr);
}

}  // namespace

int VarlibInit(int upgrade) {
  // A store that is already open is left as it is: a second call returns 0 and its `upgrade`
  // argument has no effect.
  if (system_scope != nullptr) return 0;
  varlib_glob_reset();

  char dir[kPathSize];
  if (const int rc = FileOpDirPath(ST_VARLIB, dir, sizeof dir); rc < 0) return VarlibErr(rc);
  if (path_init(dir) < 0) return VarlibErr(VARLIB_ERR_DIR_INIT);
  if (const int rc = OpenServList(); rc < 0) return VarlibErr(rc);
  var_init_specials();

  // Only bit 0 counts: 3 sets the flag, 2 does not. The flag is up just while the system scope
  // opens and is cleared before the result is tested, so a failed open does not leave it set.
  varlib_glob.upgrade_flag = (upgrade & 1) != 0;
  auto scope = varlib_open_scope(VARLIB_SYSTEM_SERVICE);
  varlib_glob.upgrade_flag = false;
  if (!scope) {
    system_scope = nullptr;
    return VarlibErr(scope.error());
  }
  system_scope = *scope;
  varlib_glob.cur_serv = system_scope->item_serv;

  for (const char* name : kAlwaysDeclared) {
    const int rc = VarlibAddToScope(system_scope, name, TML_VAR_INT, nullptr, TML_VAR_INT, VAR_PERM_DEFAULT,
                                    VAR_CLASS_PERSISTENT, nullptr);
    if (rc < 0) return VarlibErr(rc);
  }
  // Hooked up last, once the system scope is set and the fixed settings are declared, so the
  // modules do not call in through the hooks during start-up.
  install_hooks(true);
  return 0;
}

void VarlibClose() {
  // The hooks go first, so that no module can reach the store through them while its state is
  // being reset.
  install_hooks(false);
  varlib_glob_reset();
}

// Erases the store's directory on disk only; hooks and state in memory are not touched here.
// Unlike VarlibInit, it returns codes directly, without passing them through VarlibErr.
int VarlibFullDestroy() {
  char dir[kPathSize];
  if (const int rc = FileOpDirPath(ST_VARLIB, dir, sizeof dir); rc < 0) return rc;
  return file_erase_dir(dir, nullptr);
}
