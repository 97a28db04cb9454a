/*
 * Keeps the symbols in one sorted vector, with lookup and insertion sharing the same ordering.
 * Inserting shifts the later elements, so a pointer to a symbol is good only until the next
 * insertion or clear.
 */
#include "utils/exp/exp_symbols.h"

#include <algorithm>

#include "utils/exp/exp_limits.h"

namespace {

bool name_less(const VariableDescriptor& symbol, std::string_view name) { return symbol.name < name; }

}  // namespace

// Reserving the full capacity means no insertion reallocates.
ExpSymbolTable::ExpSymbolTable() { symbols_.reserve(EXP_SYMBOL_MAX); }

VariableDescriptor* ExpSymbolTable::find(std::string_view name) {
  auto it = std::lower_bound(symbols_.begin(), symbols_.end(), name, name_less);
  return it != symbols_.end() && it->name == name ? &*it : nullptr;
}

const VariableDescriptor* ExpSymbolTable::find(std::string_view name) const {
  // The cast is sound because the other find() changes nothing.
  return const_cast<ExpSymbolTable*>(this)->find(name);
}

VariableDescriptor* ExpSymbolTable::insert(std::string_view name, double value) {
  if (symbols_.size() >= EXP_SYMBOL_MAX) return nullptr;
  auto it = std::lower_bound(symbols_.begin(), symbols_.end(), name, name_less);
  return &*symbols_.insert(it, VariableDescriptor{std::string(name), value});
}
