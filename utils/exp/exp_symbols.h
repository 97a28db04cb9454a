// The evaluator's symbol table: named values kept sorted by name, searched by
// binary search, at most EXP_SYMBOL_MAX of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VariableDescriptor {
  std::string name;
  double value = 0;
};

class ExpSymbolTable {
 public:
  ExpSymbolTable();

  void clear() { symbols_.clear(); }
  // The symbol, or null.
  VariableDescriptor* find(std::string_view name);
  const VariableDescriptor* find(std::string_view name) const;
  // Inserts a new symbol at its sorted place; null when the table is full.
  // The name must not be present.
  VariableDescriptor* insert(std::string_view name, double value);
  const std::vector<VariableDescriptor>& symbols() const { return symbols_; }

 private:
  std::vector<VariableDescriptor> symbols_;
};
