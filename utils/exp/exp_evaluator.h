// The expression evaluator: parses and evaluates in one pass, holding names
// in its symbol table and call arguments on its argument stack.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "utils/exp/exp_symbols.h"

struct tml_scope;

// The first diagnosis of an evaluation and where it arose (1-based).
struct ErrorRecord {
  std::string message;
  int line = 0;
  int column = 0;
};

class ExpEvaluator {
 public:
  // Results of evaluate().
  static constexpr int kSuccess = 0;
  static constexpr int kSyntaxError = 1;
  static constexpr int kSemanticError = 5;

  // Resets the stacks, the symbol table and the error record, then parses
  // and evaluates `text`. A name met for the first time starts with the value
  // of the store variable of that name in `scope` (0 when there is none).
  int evaluate(std::string_view text);

  // Back to the state of a new evaluator (the scope is cleared too).
  void reset();

  const ExpSymbolTable& symbols() const { return symbols_; }
  const ErrorRecord& error() const { return error_; }

  // Where names are looked up; held for the duration of one evaluation.
  tml_scope* scope = nullptr;

 private:
  friend class ExpParser;

  ExpSymbolTable symbols_;
  std::vector<double> args_;   // the argument stack
  std::size_t chars_used_ = 0; // bytes taken on the character stack
  ErrorRecord error_;
};

// The module's one evaluator, used by exp_cmd_line and evaluateExpression.
ExpEvaluator& exp_evaluator();
