#include "utils/common/var_text_reader.h"

#include "utils/common/entry.h"

namespace {

// Before the store runs no variable exists.
bool no_variables(var_scope_ref, const char*, std::span<char>) { return false; }

zuk::Entry<bool(var_scope_ref, const char*, std::span<char>)> reader{"var_text_reader", no_variables,
                                                                     zuk::EntryNeed::required};

}  // namespace

var_text_reader_fn common_set_var_text_reader(var_text_reader_fn fn) { return reader.install(fn); }

bool common_read_var_text(var_scope_ref where, const char* name, std::span<char> out) {
  if (out.empty()) return false;
  out[0] = '\0';
  if (name == nullptr) return false;
  if (reader(where, name, out)) {
    out.back() = '\0';  // a reader that filled the whole span still ends the text
    return true;
  }
  out[0] = '\0';
  return false;
}
