#include "utils/common/var_text_reader.h"

#include "utils/common/module_state.h"

namespace {

var_text_reader_fn reader = nullptr;

const zuk::StateReset reset_var_text_reader{"var_text_reader", [] { reader = nullptr; }};

}  // namespace

var_text_reader_fn common_set_var_text_reader(var_text_reader_fn fn) {
  var_text_reader_fn previous = reader;
  reader = fn;
  return previous;
}

bool common_read_var_text(var_scope_ref where, const char* name, std::span<char> out) {
  if (out.empty()) return false;
  out[0] = '\0';
  if (reader == nullptr || name == nullptr) return false;
  if (reader(where, name, out)) {
    out.back() = '\0';  // a reader that filled the whole span still ends the text
    return true;
  }
  out[0] = '\0';
  return false;
}
