// Declaring, reading and writing variables, with the permission rules between
// service scopes and the system scope.
#include <cstring>
#include <memory>
#include <string>

#include "utils/common/common_globals.h"
#include "varlib/builtin_vars.h"
#include "varlib/cast.h"
#include "varlib/formatter_defaults.h"
#include "varlib/var_ops.h"
#include "varlib/varlib.h"
#include "varlib/varlib_glob.h"

namespace {

constexpr int kReadMask = VAR_PERM_OWNER_READ;
constexpr int kWriteMask = VAR_PERM_OWNER_WRITE;
// A cast is let through by either write permission, while a plain write asks for the owner's
// alone.
constexpr int kCastMask = VAR_PERM_OWNER_WRITE | VAR_PERM_SERVICES_WRITE;
constexpr int kAccessBits = 27;  // every permission bit but the per-service copy

// One shared bit is enough: kCastMask passes a variable that has just one of the two write
// permissions.
bool permits(const tml_var* var, int mask) { return (var->attr & (mask & kAccessBits)) != 0; }

// Gives `target` its own copy of a system variable (same type, value,
// permissions, class and formatter) and returns the copy.
zuk::Result<tml_var*> copy_into(tml_scope* target, tml_var* sysvar) {
  // Going through VarlibAddToScope makes the copy count as a newly declared variable: the target
  // scope is marked just_created, modified and need_sync, so its next commit writes every class.
  const void* value = nullptr;
  if (const int rc = sysvar->op->var_read(sysvar, &value); rc < 0) return zuk::Error{rc};
  const int rc = VarlibAddToScope(target, sysvar->name.c_str(), sysvar->type, value, sysvar->type,
                                  sysvar->attr, sysvar->var_class(), sysvar->formatter_cstr());
  if (rc < 0) return zuk::Error{rc};
  // Looked up again because VarlibAddToScope returns only a code, and the caller needs the
  // variable now owned by the target scope.
  return VarlibLookup(target, sysvar->name.c_str());
}

// The variable a write of `name` lands on (mask: the permission bits asked).
zuk::Result<tml_var*> write_target(tml_scope* scope, const char* name, int mask) {
  // The scope's own variable wins over a system variable of the same name. When the scope has
  // none, the system variable's permissions decide between a private copy, a direct write and a
  // refusal.
  tml_var* var = VarlibLookup(scope, name);
  if (var != nullptr) {
    if (!permits(var, mask)) return zuk::Error{VARLIB_ERR_NOT_PERMITTED};
    if (scope != system_scope) return var;
    if ((var->attr & VAR_PERM_SERVICE_COPY) == 0) {
      // Needed for casts: a variable with only VAR_PERM_SERVICES_WRITE passes the mask above, yet
      // a write addressed to the system scope itself still needs the owner's permission.
      if ((var->attr & VAR_PERM_OWNER_WRITE) == 0) return zuk::Error{VARLIB_ERR_RESTRICTED};
      return var;
    }
    // A per-service variable addressed through the system scope is redirected to the running
    // service, so that one service's write does not change the value the others see.
    auto current = varlib_current_service_scope();
    if (!current) return zuk::Error{current.error()};
    if (*current == system_scope) return var;
    if (tml_var* own = VarlibLookup(*current, name)) return own;
    return copy_into(*current, var);
  }
  if (scope == system_scope) return zuk::Error{VARLIB_ERR_ABSENT};
  tml_var* sysvar = VarlibLookup(system_scope, name);
  if (sysvar == nullptr) return zuk::Error{VARLIB_ERR_ABSENT};
  // Tested before VAR_PERM_SERVICES_WRITE, so the first write makes a copy even if that bit is
  // also set. Later writes from this scope find the copy in the first lookup and leave the system
  // variable alone.
  if ((sysvar->attr & VAR_PERM_SERVICE_COPY) != 0) return copy_into(scope, sysvar);
  if ((sysvar->attr & VAR_PERM_SERVICES_WRITE) == 0) return zuk::Error{VARLIB_ERR_RESTRICTED};
  return sysvar;
}

// The variable a read of `name` reaches.
zuk::Result<tml_var*> read_source(tml_scope* scope, const char* name) {
  if (scope == nullptr) return zuk::Error{VARLIB_ERR_SCOPE};
  // Follows the same search order as write_target but creates nothing: until a service has written
  // its own copy, it reads the system variable's value.
  tml_var* var = VarlibLookup(scope, name);
  if (var != nullptr) {
    if (!permits(var, kReadMask)) return zuk::Error{VARLIB_ERR_NOT_PERMITTED};
    if (scope == system_scope && (var->attr & VAR_PERM_SERVICE_COPY) != 0) {
      auto current = varlib_current_service_scope();
      if (!current) return zuk::Error{current.error()};
      if (*current != system_scope)
        if (tml_var* own = VarlibLookup(*current, name)) return own;
    }
    return var;
  }
  if (scope == system_scope) return zuk::Error{VARLIB_ERR_ABSENT};
  tml_var* sysvar = VarlibLookup(system_scope, name);
  if (sysvar == nullptr) return zuk::Error{VARLIB_ERR_ABSENT};
  // Either bit opens the variable to services. One marked VAR_PERM_SERVICE_COPY needs no separate
  // read permission, since a service without a copy must still see the initial value.
  if ((sysvar->attr & (VAR_PERM_SERVICE_COPY | VAR_PERM_SERVICES_READ)) == 0)
    return zuk::Error{VARLIB_ERR_NOT_PERMITTED};
  return sysvar;
}

// The name's variable in the scope, else in the system scope.
tml_var* find_var(tml_scope* scope, const char* name) {
  // Checks no permissions, so the queries built on it also answer for variables that the caller
  // may not read.
  tml_var* var = VarlibLookup(scope, name);
  if (var == nullptr && scope != system_scope) var = VarlibLookup(system_scope, name);
  return var;
}

// Hands a converted buffer to the variable's write operation.
int install(tml_var* var, ValueBuffer& buf) { return var->op->var_write(var, buf, 0); }

}  // namespace

tml_var* VarlibLookup(tml_scope* scope, const char* name) {
  if (scope == nullptr || name == nullptr) return nullptr;
  // Searches by string_view, and the scope keeps ownership: the returned pointer is valid only
  // while the variable stays in the map. Redeclaring the name replaces the object.
  auto it = scope->vars.find(std::string_view{name});
  return it == scope->vars.end() ? nullptr : it->second.get();
}

zuk::Result<const void*> VarlibRead(tml_scope* scope, const char* name) {
  auto var = read_source(scope, name);
  int rc = var ? 0 : var.error();
  const void* value = nullptr;
  // Runs only when the source was found, so *var is not touched on an error. A positive result of
  // var_read counts as success.
  if (rc == 0) rc = (*var)->op->var_read(*var, &value);
  if (rc < 0) return zuk::Error{VarlibErrPrepare(rc, name, nullptr, nullptr, TML_VAR_ERROR, TML_VAR_ERROR)};
  return value;
}

int VarlibWrite(tml_scope* scope, const char* name, const void* value) {
  if (scope == nullptr) return 0;
  auto target = write_target(scope, name, kWriteMask);
  if (!target) return VarlibErrPrepare(target.error(), name, nullptr, nullptr, TML_VAR_ERROR, TML_VAR_ERROR);
  tml_var* var = *target;
  // Starts as null so that the ValueBuffer below gets a defined pointer even if the conversion
  // fails before setting it.
  void* raw = nullptr;
  // Converting from the variable's type to the same type turns the caller's value into a buffer
  // that can be handed over. The caller must pass a value already of that type; VarlibCast is for
  // others.
  int rc = VarlibConvert(value, var->type, var->type, nullptr, &raw);
  ValueBuffer buf(raw);
  if (rc >= 0) rc = install(var, buf);
  if (rc < 0) return VarlibErrPrepare(rc, name, var->formatter_cstr(), value, var->type, var->type);
  return rc;
}

int VarlibCast(tml_scope* scope, const char* name, const void* value, tml_variable_type type,
               const char* formatter, int deformat) {
  if (scope == nullptr) return VarlibErrPrepare(VARLIB_ERR_SCOPE, name, formatter, value, type, TML_VAR_ERROR);
  auto target = write_target(scope, name, kCastMask);
  if (!target) return VarlibErrPrepare(target.error(), name, formatter, value, type, TML_VAR_ERROR);
  tml_var* var = *target;
  void* raw = nullptr;
  int rc;
  // Deformatting is for text going into a text variable with a formatter given. In other cases the
  // value is converted to the variable's type: "12" cast to an integer variable takes the
  // VarlibConvert path, whatever deformat says.
  if (deformat != 0 && formatter != nullptr && var->type == TML_VAR_STRING && type == TML_VAR_STRING)
    rc = VarlibDeformat(value, type, formatter, &raw);
  else
    rc = VarlibConvert(value, type, var->type, formatter, &raw);
  ValueBuffer buf(raw);
  if (rc >= 0) rc = install(var, buf);
  if (rc < 0) return VarlibErrPrepare(rc, name, formatter, value, type, var->type);
  return rc;
}

int VarlibExists(tml_scope* scope, const char* name, int curr_scope) {
  if (scope == nullptr) return 0;
  const tml_var* var = find_var(scope, name);
  if (var == nullptr) return 0;
  // With curr_scope set, a name found only in the system scope counts as missing for a service
  // scope, giving 0; with curr_scope 0 the same name gives 1.
  return curr_scope != 0 && var->scope != scope ? 0 : 1;
}

// The caller sees only TML_VAR_ERROR; the reason, a null scope or an absent name, goes to
// VarlibErrPrepare.
tml_variable_type VarlibGetType(tml_scope* scope, const char* name) {
  const int rc = scope == nullptr ? VARLIB_ERR_SCOPE : 0;
  const tml_var* var = rc == 0 ? find_var(scope, name) : nullptr;
  if (var != nullptr) return var->type;
  VarlibErrPrepare(rc != 0 ? rc : VARLIB_ERR_ABSENT, name, nullptr, nullptr, TML_VAR_ERROR, TML_VAR_ERROR);
  return TML_VAR_ERROR;
}

// Errors are returned as plain codes here, without the VarlibErrPrepare report that VarlibGetType
// makes.
zuk::Result<const char*> VarlibGetFormatter(tml_scope* scope, const char* name) {
  if (scope == nullptr) return zuk::Error{VARLIB_ERR_SCOPE};
  const tml_var* var = find_var(scope, name);
  if (var == nullptr) return zuk::Error{VARLIB_ERR_ABSENT};
  return var->formatter_cstr();
}

int VarlibAddToScope(tml_scope* scope, const char* name, tml_variable_type type, const void* value,
                     tml_variable_type valtype, int attr, int vltile, const char* formatter) {
  auto fail = [&](int rc) { return VarlibErrPrepare(rc, name, formatter, value, valtype, type); };
  if (scope == nullptr) return fail(VARLIB_ERR_SCOPE);
  if (!tml_type_valid(type)) return fail(VARLIB_ERR_TYPE);
  if (name == nullptr) return fail(VARLIB_ERR_ADD_VAR);
  // Settled before the comparison with the old declaration, so that leaving the formatter out and
  // naming the default one count as the same declaration.
  if (formatter == nullptr) formatter = VarlibDefaultFormatter(type);
  const uint16_t var_class =
      vltile == 0 ? VAR_CLASS_PERSISTENT : vltile == 1 ? VAR_CLASS_VOLATILE : (vltile & VAR_CLASS_MASK);

  // A redeclaration keeps the stored value, converted to the new type.
  tml_var* old = VarlibLookup(scope, name);
  // Class bits in attr are masked off, so the class comes from vltile alone. This lets copy_into
  // pass a whole attr.
  const auto new_attr = static_cast<uint16_t>((attr & VAR_PERM_MASK) | var_class);
  // The same declaration again, its value kept: nothing changes, and the
  // scope is not to be written for it.
  if (old != nullptr && old->special == nullptr && (old->attr & VAR_PERM_OWNER_READ) != 0 && old->type == type &&
      old->attr == new_attr && old->formatter == formatter)
    return 0;
  const void* source = value;
  tml_variable_type source_type = valtype;
  const char* source_formatter = formatter;
  if (old != nullptr) {
    // An old variable without owner read permission is not read; the new one then takes the value
    // passed in.
    if ((old->attr & VAR_PERM_OWNER_READ) != 0) {
      const void* kept = nullptr;
      const int rc = old->op->var_read(old, &kept);
      // A built-in that cannot be read (cvbr.beep) has no value to keep: it
      // is declared again as if new.
      if (rc < 0 && old->special == nullptr) return fail(rc);
      if (rc >= 0) {
        source = kept;
        source_type = old->type;
        source_formatter = old->formatter_cstr();
      }
    }
    if (old->var_class() != var_class) scope->save_all_vars = true;
  }

  // The new variable is built completely while the old one is still in the scope, so a failed
  // conversion or write leaves the old declaration in place.
  auto var = std::make_unique<tml_var>();
  var->type = type;
  var->attr = new_attr;
  var->name = name;
  var->formatter = formatter;
  var->scope = scope;
  var_init_op(var.get());

  // Without a value the variable is declared empty.
  if (source != nullptr) {
    void* raw = nullptr;
    const int size = VarlibConvert(source, source_type, type, source_formatter, &raw);
    ValueBuffer buf(raw);
    if (size < 0) return fail(size);
    if (const int rc = var->op->var_write(var.get(), buf, 1); rc < 0) {
      var->op->var_free(var.get());
      return fail(rc);
    }
  }

  // Makes the next commit write every class instead of just the persistent one. A redeclaration
  // that changes only permissions, class or formatter does not set it.
  if (old == nullptr || old->type != type) scope->just_created = true;
  if (old != nullptr) {
    // `name` and `value` may live in the old variable: nothing below uses them.
    auto node = scope->vars.extract(std::string_view{name});
    node.mapped()->op->var_free(node.mapped().get());
  }
  if (!varlib_index_insert(scope, var)) {
    // Relies on a refused insert leaving var owned here. The report takes the name from var,
    // because the caller's pointer may have died with the old variable.
    var->op->var_free(var.get());
    return VarlibErrPrepare(VARLIB_ERR_ADD_VAR, var->name.c_str(), var->formatter_cstr(), nullptr,
                            TML_VAR_ERROR, TML_VAR_ERROR);
  }
  scope->modified = true;
  scope->need_sync = true;
  return 0;
}
