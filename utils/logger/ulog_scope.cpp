// Declarations: registering a page's logs, saving and loading them per
// service, and finding logs.
#include <cstring>

#include "browser/tmlparse/tml_post.h"
#include "utils/common/error_codes.h"
#include "utils/common/errors.h"
#include "utils/logger/ulog.h"
#include "utils/logger/ulog_cfg.h"
#include "utils/logger/ulog_state.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"

namespace {

constexpr char kCfgVar[] = "USER_LOG_CFG";
constexpr char kLayoutPrefix[] = "ULOG_LOUT:";
constexpr int kLayoutAttr = 27;
constexpr int kCfgAttr = 24;
constexpr int kClassPersistent = 256;

// Cuts the text to N - 1 characters and turns null into an empty string. strncpy writes no ending
// zero when the source fills the space, hence the explicit one.
template <std::size_t N>
void copy_text(char (&dst)[N], const char* src) {
  std::strncpy(dst, src != nullptr ? src : "", N - 1);
  dst[N - 1] = '\0';
}

int fail(int code) {
  tracelog_cv_post(2, trace_module_list::LOGGER, "%s", cvbr_strerror(code));
  return code;
}

// Also gives null while the logger is off. The head returned is a heap object held by unique_ptr,
// so it stays put when `scopes` grows.
ulog_scope_head* find_head(const char* uri) {
  if (log_ctx == nullptr || uri == nullptr) return nullptr;
  for (auto& head : log_ctx->scopes) {
    if (head->scope_uri == uri) return head.get();
  }
  return nullptr;
}

ulog_ctx* find_in(ulog_scope_head* head, const char* name) {
  // A view with an empty name asks with none: no log has it.
  if (name == nullptr) return nullptr;
  for (auto& ulog : head->loggers) {
    if (ulog->name == name) return ulog.get();
  }
  return nullptr;
}

// Finds the head of the scope's service, or with `create` adds an empty one. A new head starts
// with need_sync set, so ulog_decl_finalize will save it.
ulog_scope_head* head_of(tml_scope* scope, bool create) {
  const char* uri = VarlibGetService(scope);
  if (uri == nullptr || log_ctx == nullptr) return nullptr;
  if (ulog_scope_head* head = find_head(uri); head != nullptr || !create) return head;
  auto head = std::make_unique<ulog_scope_head>();
  head->scope_uri = uri;
  head->need_sync = true;
  log_ctx->scopes.push_back(std::move(head));
  return log_ctx->scopes.back().get();
}

// The head owns the log, while `uloggers` keeps a bare pointer to it. Whoever destroys a log must
// therefore call ulog_forget first.
ulog_ctx* add_log(ulog_scope_head* head, std::unique_ptr<ulog_ctx> ulog) {
  ulog->ulog_scope = head;
  head->loggers.push_back(std::move(ulog));
  log_ctx->uloggers.push_back(head->loggers.back().get());
  return head->loggers.back().get();
}

// Forgets each log while it still exists, because ulog_forget may have to unlock it and close its
// reading. Erasing the head then destroys the logs in memory; their files are not touched.
void close_head(ulog_scope_head* head) {
  for (auto& ulog : head->loggers) ulog_forget(ulog.get());
  auto& scopes = log_ctx->scopes;
  for (auto it = scopes.begin(); it != scopes.end(); ++it) {
    if (it->get() == head) {
      scopes.erase(it);
      return;
    }
  }
}

}  // namespace

// Creates the service's head on first use and gives the log a file named from the global counter.
// For a name already declared in this service, the `perms` and `css` passed here are not applied.
int ulog_declare(const char* name, int perms, const char* css, tml_scope* scope) {
  if (log_ctx == nullptr) return fail(LOGGER_ERR_INTERNAL);
  ulog_scope_head* head = head_of(scope, true);
  if (head == nullptr) return fail(LOGGER_ERR_VARLIB);
  if (ulog_ctx* known = find_in(head, name); known != nullptr) {
    // Declared again: the declaration stays, its records start again.
    const int rc = remove_log_file(known->file_name);
    return rc < 0 ? fail(rc) : 0;
  }
  const int id = get_glob_cntr();
  if (id < 0) return fail(id);
  auto ulog = std::make_unique<ulog_ctx>();
  ulog->name = name;
  ulog->perms = static_cast<uint16_t>(perms);
  copy_text(ulog->css_uri, css);
  id_2_name(static_cast<uint32_t>(id), ulog->file_name, sizeof ulog->file_name, "log");
  add_log(head, std::move(ulog));
  head->need_sync = true;
  return 0;
}

// Needs an earlier ulog_declare in the same service: the head is not created here. Only a variable
// that is really new marks the head for saving.
int ulog_add_var(const char* name, tml_scope* scope, const char* varname) {
  ulog_scope_head* head = head_of(scope, false);
  ulog_ctx* ulog = head != nullptr ? find_in(head, name) : nullptr;
  if (ulog == nullptr) return fail(LOGGER_ERR_INTERNAL);
  // A page compiled again declares its variables again: each is recorded once.
  if (ulog_has_var(ulog, varname) == 1) return 0;
  ulog->vars.emplace_back(varname);
  head->need_sync = true;
  return 0;
}

// The log keeps only the layout's name and the name of a scope variable; the bytes themselves live
// in that variable. The size limit is what the 16-bit length of tml_opaque can hold.
int ulog_add_layout(const char* name, const char* layout, const uint8_t* btml, int size, tml_scope* scope) {
  ulog_scope_head* head = head_of(scope, false);
  ulog_ctx* ulog = head != nullptr ? find_in(head, name) : nullptr;
  if (ulog == nullptr || size < 0 || size > 0xFFFF) return fail(LOGGER_ERR_INTERNAL);
  ulog_layout* found = nullptr;
  for (auto& l : ulog->layouts) {
    if (l.name == layout) found = &l;
  }
  if (found == nullptr) {
    const int id = get_glob_cntr();
    if (id < 0) return fail(id);
    ulog_layout fresh;
    fresh.name = layout;
    char file[ULOG_FILE_NAME_SIZE] = {};
    id_2_name(static_cast<uint32_t>(id), file, sizeof file, "_lt");
    std::snprintf(fresh.tmlvar_name, sizeof fresh.tmlvar_name, "%s%s", kLayoutPrefix, file);
    // The variable is made before the layout is recorded, so a failure here leaves no layout that
    // points to a missing variable.
    if (VarlibAddToScope(scope, fresh.tmlvar_name, TML_VAR_OPAQUE, nullptr, TML_VAR_OPAQUE, kLayoutAttr,
                         kClassPersistent, nullptr) < 0) {
      return fail(LOGGER_ERR_VARLIB);
    }
    ulog->layouts.push_back(std::move(fresh));
    // Taken again after push_back, which moves `fresh` into the vector and may move the other
    // elements too.
    found = &ulog->layouts.back();
    head->need_sync = true;
  }
  tml_opaque value{static_cast<uint16_t>(size), const_cast<uint8_t*>(btml)};
  // Runs for new and known layouts alike. Declaring a layout again overwrites its bytes under the
  // same variable, so the saved declarations need no update.
  if (VarlibWrite(scope, found->tmlvar_name, &value) < 0) return fail(LOGGER_ERR_VAR_WRITE);
  return 0;
}

// Saves the service's declarations as one variable, to be called after the declare and add calls.
// need_sync is cleared only on success, so a failed save is tried again at the next call.
int ulog_decl_finalize(tml_scope* scope) {
  ulog_scope_head* head = head_of(scope, false);
  if (head == nullptr || !head->need_sync) return 0;
  const std::vector<uint8_t> bytes = ulog_cfg_serialize(*head);
  tml_opaque value{static_cast<uint16_t>(bytes.size()), const_cast<uint8_t*>(bytes.data())};
  // The size test must come first: 65536 bytes would already have become length 0 in the cast
  // above, and the short circuit keeps such a value from being stored.
  if (bytes.size() > 0xFFFF ||
      VarlibAddToScope(scope, kCfgVar, TML_VAR_OPAQUE, &value, TML_VAR_OPAQUE, kCfgAttr, kClassPersistent,
                       nullptr) < 0) {
    return fail(LOGGER_ERR_VAR_WRITE);
  }
  head->need_sync = false;
  return 0;
}

// Replaces the service's declarations in memory with the saved ones. Parsing is finished before
// the old head is closed, so a value that cannot be read or parsed leaves the current declarations
// in use.
int ulog_load_scope(tml_scope* scope) {
  if (log_ctx == nullptr || VarlibLookup(scope, kCfgVar) == nullptr) return 0;
  auto value = VarlibRead(scope, kCfgVar);
  if (!value) return fail(LOGGER_ERR_VARLIB);
  const auto* opaque = static_cast<const tml_opaque*>(*value);
  if (opaque == nullptr || opaque->length == 0 || opaque->bytes == nullptr) return fail(LOGGER_ERR_CONFIG_LOAD);
  auto logs = ulog_cfg_parse({opaque->bytes, opaque->length});
  if (!logs) return fail(logs.error());
  // Without this the loaded logs would be added beside the old ones under the same names.
  if (ulog_scope_head* old = head_of(scope, false); old != nullptr) close_head(old);
  ulog_scope_head* head = head_of(scope, true);
  if (head == nullptr) return fail(LOGGER_ERR_VARLIB);
  for (auto& ulog : *logs) add_log(head, std::move(ulog));
  // head_of marked the new head as changed, but it matches what was just loaded.
  head->need_sync = false;
  return 0;
}

ulog_scope_head* get_ulog_scope(const char* uri) { return find_head(uri); }

ulog_ctx* get_ulog(const char* uri, const char* name) {
  ulog_scope_head* head = find_head(uri);
  return head != nullptr ? find_in(head, name) : nullptr;
}

// The pointer leads into the log's vector, so it holds only until a layout is added or the log
// goes away.
const ulog_layout* get_layout(const ulog_ctx* ulog, const char* name) {
  if (name == nullptr) return nullptr;
  for (const auto& l : ulog->layouts) {
    if (l.name == name) return &l;
  }
  return nullptr;
}

int ulog_has_var(const ulog_ctx* ulog, const char* var) {
  for (const auto& v : ulog->vars) {
    if (v == var) return 1;
  }
  return 0;
}

// ULOG_UNKNOWN matches neither permission test, so the service is found even for a log that may
// not be read or written. The string belongs to the head and lasts as long as it does.
const char* get_ulog_uri(tml_scope* scope, const char* name) {
  ulog_ctx* ulog = nullptr;
  if (get_ulog_and_check_perms(name, scope, &ulog, ULOG_UNKNOWN) < 0) return nullptr;
  return ulog->ulog_scope->scope_uri.c_str();
}

// The caller's scope must have a service, but that service does not narrow the search. If two
// services declare the same name, the head created first decides, even when its log refuses the
// action. `*ulog` is set only on success.
int get_ulog_and_check_perms(const char* name, tml_scope* scope, ulog_ctx** ulog, ulog_action act) {
  if (VarlibGetService(scope) == nullptr) return LOGGER_ERR_VARLIB;
  if (log_ctx == nullptr) return LOGGER_ERR_INVALID_LOGGER;
  // Found by name alone, whichever service declared it.
  for (auto& head : log_ctx->scopes) {
    if (ulog_ctx* found = find_in(head.get(), name); found != nullptr) {
      if ((act == ULOG_WRITE && (found->perms & ULOG_PERM_WRITE) == 0) ||
          (act == ULOG_READ && (found->perms & ULOG_PERM_READ) == 0)) {
        return LOGGER_ERR_ACCESS;
      }
      *ulog = found;
      return 0;
    }
  }
  return LOGGER_ERR_INVALID_LOGGER;
}
