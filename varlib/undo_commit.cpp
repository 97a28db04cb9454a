// Undo points and commits: callers bracket a screen's changes with
// VarlibBackup and then VarlibCommit or VarlibUndo.
#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/var_files.h"
#include "varlib/var_ops.h"
#include "varlib/varlib.h"
#include "varlib/varlib_glob.h"

namespace {

// Runs one operation over every variable; the first failure stops and is
// reported with the variable's name.
int for_each_var(tml_scope* scope, int (*tml_var_op::*slot)(tml_var*)) {
  for (auto& [name, var] : scope->vars) {
    if (const int rc = (var->op->*slot)(var.get()); rc < 0)
      return VarlibErrPrepare(rc, var->name.c_str(), nullptr, nullptr, TML_VAR_ERROR, TML_VAR_ERROR);
  }
  return 0;
}

int backup_scope(tml_scope* scope) { return for_each_var(scope, &tml_var_op::var_backup); }

int undo_scope(tml_scope* scope) {
  const int rc = for_each_var(scope, &tml_var_op::var_undo);
  scope->modified = false;
  scope->need_sync = false;
  scope->just_created = false;
  TRACE(VARLIB, "Undo Scope %s", varlib_scope_trace_name(scope));
  return rc;
}

int save(tml_scope* scope, int mask) {
  TRACE(VARLIB, "Save Scope %s (v:%d)", varlib_scope_trace_name(scope), mask);
  return SaveScope(scope, mask);
}

// Makes the scope's changes final: written when a non-volatile variable
// changed or the unique-id counter asked to be stored (the persistent file,
// every class when a variable was added or retyped), and no undo copy left
// behind, so that a later undo cannot bring back an older value.
int commit_one(tml_scope* scope) {
  if (scope->need_sync || scope->counter_due) {
    const int mask = scope->just_created ? VAR_CLASS_ALL : VAR_CLASS_PERSISTENT;
    if (const int rc = save(scope, mask); rc < 0) return rc;
    scope->counter_due = false;
  }
  if (scope->need_sync || scope->modified) {
    if (const int rc = for_each_var(scope, &tml_var_op::var_commit); rc < 0) return rc;
  }
  scope->modified = false;
  scope->need_sync = false;
  scope->just_created = false;
  return 0;
}

}  // namespace

int VarlibBackup(tml_scope* scope) {
  if (scope == nullptr) return VARLIB_ERR_SCOPE;
  if (scope != system_scope && scope->modified)
    if (const int rc = backup_scope(scope); rc < 0) return rc;
  if (system_scope != nullptr && system_scope->modified)
    if (const int rc = backup_scope(system_scope); rc < 0) return rc;
  varlib_glob.backup_flag = true;
  return 0;
}

int VarlibUndo(tml_scope* scope) {
  if (scope == nullptr) return VARLIB_ERR_SCOPE;
  varlib_glob.backup_flag = false;
  if (scope != system_scope && scope->modified)
    if (const int rc = undo_scope(scope); rc < 0) return rc;
  if (system_scope != nullptr && system_scope->modified)
    if (const int rc = undo_scope(system_scope); rc < 0) return rc;
  return 0;
}

int VarlibCommit(tml_scope* scope) {
  if (scope == nullptr) return VARLIB_ERR_SCOPE;
  varlib_glob.backup_flag = false;
  if (const int rc = commit_one(scope); rc < 0) return VarlibErr(rc);
  // Backup and undo of a service scope reach the system scope too (services
  // write system variables), and so does its commit.
  if (scope != system_scope && system_scope != nullptr)
    if (const int rc = commit_one(system_scope); rc < 0) return VarlibErr(rc);
  return 0;
}

int VarlibCommitTxnData(tml_scope* scope) {
  if (scope == nullptr) return VARLIB_ERR_SCOPE;
  varlib_glob.backup_flag = false;
  if (const int rc = save(scope, VAR_CLASS_TXN); rc < 0) return VarlibErr(rc);
  return 0;
}
