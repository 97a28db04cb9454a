// User logs: named, append-only logs of records of variables, declared by a
// service's pages, kept one file per log in the log directory, with their
// declarations saved in the service's variable "USER_LOG_CFG".
//
// Results are 0 or a positive count on success and a negative logger code
// (utils/common/error_codes.h) on failure unless said otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct tml_scope;
struct ulog_scope_head;

inline constexpr std::size_t ULOG_FILE_NAME_SIZE = 13;
inline constexpr std::size_t ULOG_CSS_SIZE = 129;
inline constexpr std::size_t ULOG_LAYOUT_VAR_SIZE = 23;
// Permission bits of a log.
inline constexpr uint16_t ULOG_PERM_WRITE = 8;
inline constexpr uint16_t ULOG_PERM_READ = 16;
// The buffer of one record.
inline constexpr int ULOG_RECORD_MAX = 8192;

struct ulog_layout {
  char tmlvar_name[ULOG_LAYOUT_VAR_SIZE] = {};  // the variable that holds its compiled TML
  std::string name;
};

struct ulog_ctx {
  ulog_scope_head* ulog_scope = nullptr;
  std::vector<std::string> vars;
  std::vector<ulog_layout> layouts;
  char file_name[ULOG_FILE_NAME_SIZE] = {};
  char css_uri[ULOG_CSS_SIZE] = {};
  uint16_t perms = 0;
  uint8_t locked = 0;
  std::string name;
};

struct ulog_scope_head {
  std::string scope_uri;
  std::vector<std::unique_ptr<ulog_ctx>> loggers;
  bool need_sync = false;
};

enum ulog_action { ULOG_READ = 0, ULOG_WRITE = 1, ULOG_UNKNOWN = 2 };

// Logger lifetime (logger.h: log_init).
int log_close();
int log_full_destroy();

// Declarations, as the compiler registers a page's.
int ulog_declare(const char* name, int perms, const char* css, tml_scope* scope);
int ulog_add_var(const char* name, tml_scope* scope, const char* varname);
int ulog_add_layout(const char* name, const char* layout, const uint8_t* btml, int size, tml_scope* scope);
int ulog_decl_finalize(tml_scope* scope);
int ulog_load_scope(tml_scope* scope);

// Writing.
int ulog_write(const char* name, tml_scope* scope);
// One record to each named log, in order, up to the first failure.
int process_logrecs(std::span<const char* const> names, tml_scope* scope);

// Emptying.
int clear_ulog(const char* name, const char* uri);
int clear_ulogs(const char* uri);
int destroy_ulogs(const char* uri);

// Look-ups.
ulog_scope_head* get_ulog_scope(const char* uri);
ulog_ctx* get_ulog(const char* uri, const char* name);
const ulog_layout* get_layout(const ulog_ctx* ulog, const char* name);
int ulog_has_var(const ulog_ctx* ulog, const char* var);
const char* get_ulog_uri(tml_scope* scope, const char* name);
int get_ulog_and_check_perms(const char* name, tml_scope* scope, ulog_ctx** ulog, ulog_action act);

// Raw reading for sending a log.
int log_get_init(tml_scope* scope, const char* name);
int log_get(char* buffer, int* size);
int log_getting_finalize();

// Size bookkeeping.
int update_size_var(int32_t delta);
int log_total_size();
int cut_single_log(ulog_ctx* ulog);
int cut_logs();
int remove_log_file(const char* name);
int get_glob_cntr();
// "x%08x%3s" of the counter and extension, cut to size - 1 characters.
void id_2_name(uint32_t id, char* str, std::size_t size, const char* ext);
// The full path of a log file.
std::string ulog_path(const char* file_name);
