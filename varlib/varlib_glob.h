// The store's global record (inside the module only).
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "utils/common/result.h"
#include "varlib/varlib_types.h"

struct varlib_glob_t {
  std::list<tml_scope*> parked;  // closed scopes kept in memory, newest first
  int parked_count = 0;
  service_list_item* cur_serv = nullptr;  // service of the scope created last
  std::list<service_list_item> servicelist;
  uint32_t servicelist_counter = 0;       // id of the next new service
  bool upgrade_flag = false;  // only while the system scope loads in VarlibInit
  bool backup_flag = false;   // set by VarlibBackup, cleared by undo and commits
  std::vector<const tml_special_var*> specials;  // registered built-ins
};

extern varlib_glob_t varlib_glob;

// Empties the record (the service list with every scope) and system_scope.
void varlib_glob_reset();

// The service named by `serv`: the text before the first "#".
std::string_view varlib_service_name(const char* serv);

// The service's item, appended (with the next id, the list then saved) when
// the name is new.
zuk::Result<service_list_item*> varlib_service_item(std::string_view name);

// Opens the scope of a service, as VarlibOpenScope does.
zuk::Result<tml_scope*> varlib_open_scope(std::string_view name);

// The engine's current service's scope, opened if need be; -33144 when there
// is none.
zuk::Result<tml_scope*> varlib_current_service_scope();

// Frees every variable of a scope.
void varlib_scope_clear(tml_scope* scope);

// The scope's service name for a trace line: never null, since a scope
// may have no service yet.
const char* varlib_scope_trace_name(const tml_scope* scope);

// Installs a fully built variable into its scope's index; false when the name
// is already there (nothing is inserted then).
bool varlib_index_insert(tml_scope* scope, std::unique_ptr<tml_var>& var);
