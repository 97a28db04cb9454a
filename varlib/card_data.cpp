#include "varlib/card_data.h"

#include <algorithm>
#include <vector>

#include "varlib/cast.h"
#include "varlib/var_ops.h"
#include "varlib/varlib.h"
#include "varlib/varlib_errors.h"
#include "varlib/varlib_glob.h"

namespace {

bool no_card_data(std::string_view) { return false; }

// Whether the value's file encoding carries anything: the type's empty
// value encodes as zeros only.
bool holds_value(tml_var& var) {
  const int size = var.op->var_save(&var, {});
  if (size <= 0) return false;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  if (var.op->var_save(&var, bytes) != size) return true;
  return std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
}

}  // namespace

zuk::Entry<bool(std::string_view)> varlib_card_data_var{"card_data_var", no_card_data, zuk::EntryNeed::required};

bool varlib_is_card_data(const tml_var& var) {
  // A built-in's value is the platform's, never read from a card. The name
  // decides in every scope: a service's copy of a system variable is the
  // same card's data.
  return var.special == nullptr && varlib_card_data_var(var.name);
}

int varlib_card_data_save(const tml_var& var, std::span<uint8_t> out) {
  // A string or a date goes without value bytes, and loads without a value.
  std::size_t size = 0;
  if (var.type == TML_VAR_INT) size = 4;
  if (var.type == TML_VAR_OPAQUE) size = 2;  // its length, 0
  if (out.data() != nullptr) {
    if (out.size() < size) return VARLIB_ERR_FILE_WRITE;
    std::fill_n(out.begin(), size, uint8_t{0});
  }
  return static_cast<int>(size);
}

int varlib_card_data_clear(tml_scope* scope) {
  if (scope == nullptr) return 0;
  int held = 0;
  for (auto& [name, var] : scope->vars) {
    if (!varlib_is_card_data(*var)) continue;
    if (holds_value(*var)) ++held;
    var->prev_value.reset();
    void* raw = nullptr;
    // The type's empty value; without memory for it, no value at all.
    (void)VarlibConvert(nullptr, var->type, var->type, nullptr, &raw);
    var->value = ValueBuffer(raw);
  }
  return held;
}

int VarlibClearCardData() {
  for (service_list_item& item : varlib_glob.servicelist) (void)varlib_card_data_clear(item.scope.get());
  return 0;
}
