// The store's database files: one per scope and persistence class, and the
// service list "srvlst", all reliable files in the store's directory.
#pragma once

#include <cstdint>

#include "varlib/varlib_types.h"

// Saves the classes named in voltl & 0xF00 (all three when the scope's
// save_all_vars is set), in the order volatile, persistent, transaction.
// A null scope: 0.
int SaveScope(tml_scope* scope, int voltl);
// Empties the scope and loads its three files; on failure the scope is left empty.
int LoadScope(tml_scope* scope);
// Loads "srvlst" into the service list; -33125 when it cannot be read.
int OpenServList();
// Writes the service list.
int SaveServiceList();
// Removes the three files of service `id` with their backups; 0, or the
// failure to form a file name.
int varlib_remove_scope_files(uint16_t id);
