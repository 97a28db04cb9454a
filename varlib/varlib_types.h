// Types of the variable store: variable types and values, one variable, one
// scope and one known service.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "utils/common/c_free.h"
#include "utils/common/list.h"
#include "utils/common/tml_values.h"

// Permission bits of tml_var::attr, in the order R W X R W of a declaration.
inline constexpr uint16_t VAR_PERM_OWNER_READ = 16;
inline constexpr uint16_t VAR_PERM_OWNER_WRITE = 8;
inline constexpr uint16_t VAR_PERM_SERVICE_COPY = 4;   // every service gets its own copy
inline constexpr uint16_t VAR_PERM_SERVICES_READ = 2;  // services may read the system variable
inline constexpr uint16_t VAR_PERM_SERVICES_WRITE = 1; // services may write the system variable
inline constexpr uint16_t VAR_PERM_MASK = 0xFF;
inline constexpr uint16_t VAR_PERM_DEFAULT = VAR_PERM_OWNER_READ | VAR_PERM_OWNER_WRITE;

// Persistence classes (attr & VAR_CLASS_MASK), one database file each.
inline constexpr uint16_t VAR_CLASS_PERSISTENT = 256;  // file prefix 'n'
inline constexpr uint16_t VAR_CLASS_VOLATILE = 512;    // prefix 'v': saved only with the whole scope
inline constexpr uint16_t VAR_CLASS_TXN = 1024;        // prefix 't': saved by VarlibCommitTxnData
inline constexpr uint16_t VAR_CLASS_MASK = 0xF00;
inline constexpr uint16_t VAR_CLASS_ALL = VAR_CLASS_PERSISTENT | VAR_CLASS_VOLATILE | VAR_CLASS_TXN;

// An owned value: int32_t, characters, tml_opaque with its bytes, or
// tml_datetime, allocated with malloc so that C callers can hand buffers over.
using ValueBuffer = std::unique_ptr<void, zuk::CFree>;

struct tml_var;
struct tml_scope;
struct tml_var_op;
struct tml_special_var;
struct service_list_item;

// Order of the name index, and so of the records in the database files:
// shorter names first, then byte order.
struct VarNameOrder {
  bool operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return a.size() < b.size();
    return std::memcmp(a.data(), b.data(), a.size()) < 0;
  }
};

// The variables of a scope by name; the key views the variable's own name.
using VarIndex = std::map<std::string_view, std::unique_ptr<tml_var>, VarNameOrder>;

// One variable.
struct tml_var {
  tml_variable_type type = TML_VAR_INT;
  uint16_t attr = 0;         // permission bits 0-7, class bits 8-11
  ValueBuffer value;         // current value; null when none
  ValueBuffer prev_value;    // undo copy; null when none
  tml_scope* scope = nullptr;
  const tml_var_op* op = nullptr;
  // Absent only for a variable loaded from a record with an empty formatter.
  std::optional<std::string> formatter;
  std::string name;
  // The built-in this variable is bound to, or null (its table is then op).
  const tml_special_var* special = nullptr;

  // What a read hands out: the value, or the undo copy while the value is null.
  const void* current() const { return value ? value.get() : prev_value.get(); }
  const char* formatter_cstr() const { return formatter ? formatter->c_str() : nullptr; }
  uint16_t var_class() const { return attr & VAR_CLASS_MASK; }
};

// One open scope.
struct tml_scope {
  VarIndex vars;
  uint32_t fid = 0;        // not used by the store
  service_list_item* item_serv = nullptr;
  list_head sharedvar;     // not used by the store
  bool modified : 1 = false;       // a variable changed since the last commit or undo
  bool need_sync : 1 = false;      // a non-volatile variable changed: files must be written
  bool just_created : 1 = false;   // a variable was added or retyped: write all classes
  bool save_all_vars : 1 = false;  // a variable changed class: next save writes all files
  bool parked : 1 = false;         // closed, waiting in the parked queue
  // The unique-id counter asked to be stored: the next commit writes the
  // persistent file, which holds the counter whatever its class, and only
  // that file unless a whole rewrite is due. An undo keeps it, since the
  // numbers the counter handed out stay handed out.
  bool counter_due : 1 = false;

  tml_scope() = default;
  tml_scope(const tml_scope&) = delete;
  tml_scope& operator=(const tml_scope&) = delete;
};

// One known service. The list keeps insertion order.
struct service_list_item {
  uint16_t id = 0;      // the number in the scope's file names
  std::string name;     // at most SERVICE_NAME_MAX characters
  std::unique_ptr<tml_scope> scope;  // the open scope, or null
};
inline constexpr std::size_t SERVICE_NAME_MAX = 171;
