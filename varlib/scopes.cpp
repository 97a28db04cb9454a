// Scopes by service: opening, parking, removal, and the store's start and end.
#include <cstring>
#include <string>

#include "browser/services/services.h"
#include "utils/common/common_globals.h"
#include "utils/common/errors.h"
#include "utils/common/module_state.h"
#include "varlib/ulog_hooks.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/var_files.h"
#include "varlib/var_ops.h"
#include "varlib/varlib.h"
#include "varlib/varlib_glob.h"

varlib_glob_t varlib_glob;

namespace {

// Every scope is forgotten with the service list; the files stay on disk.
const zuk::StateReset reset_varlib_glob{"varlib_glob", [] { varlib_glob_reset(); }};

// At most two closed scopes stay in memory.
constexpr int kParkedMax = 3;

void unpark(tml_scope* scope) {
  if (!scope->parked) return;
  varlib_glob.parked.remove(scope);
  scope->parked = false;
  --varlib_glob.parked_count;
}

// Failures that come from a file's content rather than from reading it.
bool content_error(int rc) {
  return rc == VARLIB_ERR_FILE_READ || rc == VARLIB_ERR_VERSION || rc == VARLIB_ERR_TYPE ||
         rc == VARLIB_ERR_ADD_VAR;
}

service_list_item* find_item(std::string_view name) {
  for (service_list_item& item : varlib_glob.servicelist)
    if (item.name == name) return &item;
  return nullptr;
}

}  // namespace

void varlib_scope_clear(tml_scope* scope) {
  for (auto& [name, var] : scope->vars) var->op->var_free(var.get());
  scope->vars.clear();
}

bool varlib_index_insert(tml_scope* scope, std::unique_ptr<tml_var>& var) {
  const std::string_view key = var->name;
  auto [it, inserted] = scope->vars.try_emplace(key, nullptr);
  if (!inserted) return false;
  var->scope = scope;
  it->second = std::move(var);
  return true;
}

void varlib_glob_reset() {
  varlib_glob.parked.clear();
  varlib_glob.servicelist.clear();
  varlib_glob.parked_count = 0;
  varlib_glob.cur_serv = nullptr;
  varlib_glob.servicelist_counter = 0;
  varlib_glob.upgrade_flag = false;
  varlib_glob.backup_flag = false;
  varlib_glob.specials.clear();
  system_scope = nullptr;
}

std::string_view varlib_service_name(const char* serv) {
  std::string_view name = serv == nullptr ? std::string_view{} : std::string_view{serv};
  if (const std::size_t hash = name.find('#'); hash != std::string_view::npos) name = name.substr(0, hash);
  if (name.size() > SERVICE_NAME_MAX) name = name.substr(0, SERVICE_NAME_MAX);
  return name;
}

zuk::Result<service_list_item*> varlib_service_item(std::string_view name) {
  if (service_list_item* item = find_item(name)) return item;
  service_list_item& item = varlib_glob.servicelist.emplace_back();
  item.id = static_cast<uint16_t>(varlib_glob.servicelist_counter++);
  item.name = std::string(name);
  TRACE(VARLIB, "New Service Map item. Service: \"%s\"", item.name.c_str());
  if (const int rc = SaveServiceList(); rc < 0) {
    // An id that is not on file could be handed out again after a restart,
    // and two services would then share their files.
    varlib_glob.servicelist.pop_back();
    --varlib_glob.servicelist_counter;
    return zuk::Error{rc};
  }
  return &item;
}

zuk::Result<tml_scope*> varlib_open_scope(std::string_view name) {
  auto item_r = varlib_service_item(name);
  if (!item_r) return zuk::Error{item_r.error()};
  service_list_item* item = *item_r;
  if (item->scope) {
    unpark(item->scope.get());
    return item->scope.get();
  }

  auto scope = std::make_unique<tml_scope>();
  scope->item_serv = item;
  if (const int rc = LoadScope(scope.get()); rc < 0) {
    // Files that neither copy can give whole leave the scope empty, never
    // half loaded; anything else (the platform, memory) fails the opening.
    if (!content_error(rc)) return zuk::Error{rc};
    VarlibErr(rc);
  }
  item->scope = std::move(scope);
  if (item->name != VARLIB_SYSTEM_SERVICE && varlib_ulog_load_scope(item->scope.get()) < 0) {
    item->scope.reset();
    return zuk::Error{VARLIB_ERR_ULOG_SCOPE};
  }
  TRACE(VARLIB, "Open Scope %s ", item->name.c_str());
  return item->scope.get();
}

zuk::Result<tml_scope*> varlib_current_service_scope() {
  const char* current = ServiceGetCurrent();
  if (current == nullptr) return zuk::Error{VARLIB_ERR_RUNTIME};
  auto scope = varlib_open_scope(varlib_service_name(current));
  if (!scope) return zuk::Error{VARLIB_ERR_RUNTIME};
  return scope;
}

zuk::Result<tml_scope*> VarlibCreateScope(const char* serv) {
  if (serv == nullptr) return zuk::Error{VarlibErr(VARLIB_ERR_NO_SERVICE_NAME)};
  auto scope = varlib_open_scope(varlib_service_name(serv));
  if (!scope) return zuk::Error{VarlibErr(scope.error())};
  varlib_glob.cur_serv = (*scope)->item_serv;
  return scope;
}

int VarlibOpenScope(const char* serv) {
  if (serv == nullptr) return VarlibErr(VARLIB_ERR_NO_SERVICE_NAME);
  auto scope = varlib_open_scope(varlib_service_name(serv));
  return scope ? 0 : VarlibErr(scope.error());
}

zuk::Result<tml_scope*> VarlibGetScope(const char* sid) {
  const char* name = sid != nullptr ? sid : ServiceGetCurrent();
  if (name == nullptr) return zuk::Error{VARLIB_ERR_SCOPE};
  auto item = varlib_service_item(varlib_service_name(name));
  if (!item) return zuk::Error{VARLIB_ERR_NO_SERVICE_ITEM};
  if (!(*item)->scope) return zuk::Error{VARLIB_ERR_NO_OPEN_SCOPE};
  return (*item)->scope.get();
}

const char* VarlibGetService(const tml_scope* scope) {
  if (scope == nullptr || scope->item_serv == nullptr) return nullptr;
  return scope->item_serv->name.c_str();
}

const char* varlib_scope_trace_name(const tml_scope* scope) {
  const char* name = VarlibGetService(scope);
  return name != nullptr ? name : "(no service)";
}

int VarlibCloseScope(const char* serv_name) {
  auto found = VarlibGetScope(serv_name);
  if (!found) return found.error() == VARLIB_ERR_NO_OPEN_SCOPE ? 0 : found.error();
  tml_scope* scope = *found;
  if (const int rc = VarlibCommit(scope); rc < 0) return rc;
  TRACE(VARLIB, "Close Scope %s", varlib_scope_trace_name(scope));
  if (scope == system_scope) return 0;

  if (!scope->parked) {
    varlib_glob.parked.push_front(scope);
    scope->parked = true;
    ++varlib_glob.parked_count;
  }
  if (varlib_glob.parked_count >= kParkedMax) {
    tml_scope* oldest = varlib_glob.parked.back();
    unpark(oldest);
    service_list_item* item = oldest->item_serv;
    TRACE(VARLIB, "Free Scope %s", item->name.c_str());
    varlib_scope_clear(oldest);
    item->scope.reset();
  }
  return 0;
}

int VarlibRemoveScope(const char* sid) {
  if (sid == nullptr) return 0;
  const std::string_view name = varlib_service_name(sid);
  // The system scope lives until the store closes; everything reads it.
  if (name == VARLIB_SYSTEM_SERVICE) return VarlibErr(VARLIB_ERR_SCOPE);
  auto it = varlib_glob.servicelist.begin();
  while (it != varlib_glob.servicelist.end() && it->name != name) ++it;
  if (it == varlib_glob.servicelist.end()) return 0;

  // A service whose scope was freed from the parked queue still has files:
  // they go as well, or a later service of that name would inherit them.
  if (it->scope) {
    unpark(it->scope.get());
    varlib_scope_clear(it->scope.get());
    it->scope.reset();
  }
  TRACE(VARLIB, "Destroy scope. serv: \"%s\".", it->name.c_str());
  (void)varlib_destroy_ulogs(it->name.c_str());
  if (const int rc = varlib_remove_scope_files(it->id); rc < 0) return VarlibErr(rc);
  if (varlib_glob.cur_serv == &*it) varlib_glob.cur_serv = nullptr;
  varlib_glob.servicelist.erase(it);
  if (const int rc = SaveServiceList(); rc < 0) return VarlibErr(rc);
  return 0;
}
