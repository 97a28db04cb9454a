// The variable store: one scope of typed, named variables per service plus
// the system scope "SYST", with undo points, commits and database files.
//
// Results: 0 or positive on success, a negative code of varlib_errors.h on
// failure. A write whose variable took nothing (read-only or platform-backed
// variable, ignored write) returns 3 and counts as success. Functions that
// hand out a pointer return zuk::Result.
#pragma once

#include <cstdint>

// system_scope: the "SYST" scope; null before VarlibInit and after VarlibClose.
#include "utils/common/common_globals.h"
#include "utils/common/result.h"
#include "varlib/varlib_errors.h"
#include "varlib/varlib_types.h"

inline constexpr const char* VARLIB_SYSTEM_SERVICE = "SYST";

// Opens the store: its directory, the service list and the system scope.
// Bit 0 of `upgrade`: a system scope file whose copies are both unreadable is
// deleted instead of failing the start. 0 at once when already open.
int VarlibInit(int upgrade);
// Frees the service list and every scope and clears the globals.
void VarlibClose();
// Erases the store's directory.
int VarlibFullDestroy();

// Opens (creating or loading) the scope of a service and makes it the last
// created one. A name with a "#" names the service before it.
zuk::Result<tml_scope*> VarlibCreateScope(const char* serv);
// The same without changing the last created service.
int VarlibOpenScope(const char* serv);
// Commits a scope and parks it; at most two parked scopes stay in memory.
// A null name means the current service.
int VarlibCloseScope(const char* serv_name);
// Destroys a service's scope, its files and its user logs.
int VarlibRemoveScope(const char* sid);
// The open scope of a service; null means the engine's current service.
// -33104 no current service, -33147 no service item, -33148 no open scope.
zuk::Result<tml_scope*> VarlibGetScope(const char* sid);
// The scope's service name, or null for a null scope.
const char* VarlibGetService(const tml_scope* scope);

// Declares (or redeclares, keeping the stored value) a variable. `value` is
// given in `valtype` (null: no initial value); attr supplies the permission
// byte; vltile 0 means persistent, 1 volatile, anything else the class bits.
// A null formatter means the type's default.
int VarlibAddToScope(tml_scope* scope, const char* name, tml_variable_type type, const void* value,
                     tml_variable_type valtype, int attr, int vltile, const char* formatter);

// The value in the variable's own type: const int32_t*, const char*,
// const tml_opaque* or const tml_datetime*; null for a variable without a
// value. The store owns it; it stays valid until the variable's next write,
// undo or release.
zuk::Result<const void*> VarlibRead(tml_scope* scope, const char* name);
// Writes a value already of the variable's type. A null scope does nothing
// and returns 0.
int VarlibWrite(tml_scope* scope, const char* name, const void* value);
// Writes a value of another type, converted with `formatter`; with
// `deformat`, a string written to a string variable is first stripped of the
// formatter's formatting.
int VarlibCast(tml_scope* scope, const char* name, const void* value, tml_variable_type type,
               const char* formatter, int deformat);
// 1 when the name is found (scope, then SYST); with curr_scope, 1 only when
// the variable found belongs to `scope`.
int VarlibExists(tml_scope* scope, const char* name, int curr_scope);
// The type (scope, then SYST), or TML_VAR_ERROR after reporting -33106 or -33104.
tml_variable_type VarlibGetType(tml_scope* scope, const char* name);
// The formatter (scope, then SYST); null for a loaded variable without one.
zuk::Result<const char*> VarlibGetFormatter(tml_scope* scope, const char* name);

// Undo points and commits of a screen's changes; all -33104 for a null scope.
int VarlibBackup(tml_scope* scope);
int VarlibUndo(tml_scope* scope);
int VarlibCommit(tml_scope* scope);
int VarlibCommitTxnData(tml_scope* scope);

// Traces the code as the operation's first error and returns it.
int VarlibErr(int code);
// Traces a detailed line (variable, formatter, data and types) and returns
// the code; the operation's first error is left alone.
int VarlibErrPrepare(int code, const char* name, const char* fmt, const void* data,
                     tml_variable_type type, tml_variable_type cast_type);

// The variable of exactly this scope, or null.
tml_var* VarlibLookup(tml_scope* scope, const char* name);
