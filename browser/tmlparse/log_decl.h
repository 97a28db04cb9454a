// What the compiler needs of the user logs: registering a page's log
// declarations. The logger lies above the compiler (it builds its records
// with the compiler's post writer), so it installs these entries at power-on
// (log_init); before that no logger is open and a page that declares a log
// fails (-34017), while a page without one compiles.
#pragma once

#include <cstdint>

#include "utils/common/entry.h"

struct tml_scope;

// ulog_declare(name, perms, css, scope)
extern zuk::Entry<int(const char* name, int perms, const char* css, tml_scope* scope)> compiler_ulog_declare;
// ulog_add_var(name, scope, varname)
extern zuk::Entry<int(const char* name, tml_scope* scope, const char* varname)> compiler_ulog_add_var;
// ulog_add_layout(name, layout, btml, size, scope)
extern zuk::Entry<int(const char* name, const char* layout, const uint8_t* btml, int size, tml_scope* scope)>
    compiler_ulog_add_layout;
// ulog_decl_finalize(scope): nothing declared before power-on, nothing to save.
extern zuk::Entry<int(tml_scope* scope)> compiler_ulog_decl_finalize;
// 1 when the log `name` records the variable `var` (a layout's getvar).
extern zuk::Entry<int(const char* name, const char* var)> compiler_ulog_has_var;
