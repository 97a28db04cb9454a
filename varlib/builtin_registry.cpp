// Registration of built-in variables and the choice of a variable's table.
#include <cstring>

#include "varlib/builtin_vars.h"
#include "varlib/varlib.h"
#include "varlib/varlib_glob.h"

// Searches in registration order, so of two entries with the same name the first one wins.
const tml_special_var* var_find_special(std::string_view name) {
  for (const tml_special_var* special : varlib_glob.specials)
    if (name == special->name) return special;
  return nullptr;
}

namespace {

void bind(tml_var* var, const tml_special_var* special) {
  var->op = special->special_ops;
  var->special = special;
}

}  // namespace

// Name and type must both match: a terminal.model declared as an integer becomes an ordinary
// integer variable with no built-in behind it.
void var_init_op(tml_var* var) {
  const tml_special_var* special = var_find_special(var->name);
  if (special != nullptr && special->type == var->type) {
    bind(var, special);
    return;
  }
  var->op = var_type_ops(var->type);
  var->special = nullptr;
}

// The pointer is kept, here and in the variables bound to it, so the entry must outlive them all.
void VarlibRegisterSpecial(const tml_special_var* special) {
  if (special == nullptr) return;
  varlib_glob.specials.push_back(special);
  tml_var* var = VarlibLookup(system_scope, special->name);
  if (var == nullptr || var->op == special->special_ops || var->type != special->type) return;
  // Such a built-in never reads the variable's own value. One with neither pointer, like
  // terminal.itid, keeps what the variable already holds and only changes its table.
  if (!special->dup && (special->value != nullptr || special->capability != nullptr)) {
    var->value.reset();
    var->prev_value.reset();
  }
  bind(var, special);
}

void var_init_specials() {
  // Any entry registered before the first call makes this return at once, without the table.
  if (!varlib_glob.specials.empty()) return;
  for (const tml_special_var& special : varlib_builtin_table()) VarlibRegisterSpecial(&special);
}
