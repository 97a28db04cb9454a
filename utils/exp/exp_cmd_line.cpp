/*
 * Runs text through the shared evaluator, either as it stands, leaving its symbols there for the
 * caller, or wrapped in an assignment to a reserved symbol that is read back and printed as an
 * integer. Each run clears the symbol table first, so results must be read before the next
 * evaluation.
 */
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "utils/exp/exp.h"
#include "utils/exp/exp_evaluator.h"
#include "utils/exp/exp_result_name.h"

namespace {

// "res12042011 = " and the terminator.
constexpr std::size_t kPrefixRoom = EXP_RESULT_NAME.size() + 4;
static_assert(kPrefixRoom == 15);

}  // namespace

int evaluateExpression(const char* text) {
  return exp_evaluator().evaluate(text == nullptr ? std::string_view{} : std::string_view{text});
}

int exp_cmd_line(const char* expr, char* out_str, int out_size, tml_scope* scope) {
  if (expr == nullptr || out_str == nullptr || out_size <= 0) return EXP_ERR_EVALUATION;
  const std::size_t length = std::strlen(expr);
  // At least 16 bytes remain past this check, and the longest result, "-2147483648", needs 12.
  if (static_cast<std::size_t>(out_size) <= length + kPrefixRoom) return EXP_ERR_EVALUATION;

  // The expression's value is the result symbol's, so that a leading
  // assignment list "x = 4, x * x" assigns only its first expression to it.
  std::string text;
  text.reserve(length + kPrefixRoom);
  text.append(EXP_RESULT_NAME).append(" = ").append(expr, length);

  ExpEvaluator& evaluator = exp_evaluator();
  evaluator.scope = scope;
  const int rc = evaluator.evaluate(text);
  // evaluate() does not touch the scope, so it is dropped here on success and failure alike.
  evaluator.scope = nullptr;
  if (rc != ExpEvaluator::kSuccess) return EXP_ERR_EVALUATION;

  const VariableDescriptor* result = evaluator.symbols().find(EXP_RESULT_NAME);
  if (result == nullptr) return EXP_ERR_EVALUATION;
  const double value = std::trunc(result->value);
  // The range is checked before the cast, which is undefined for a value outside int32_t.
  if (!std::isfinite(value) || value < INT32_MIN || value > INT32_MAX) return EXP_ERR_EVALUATION;
  const int written = std::snprintf(out_str, static_cast<std::size_t>(out_size), "%" PRId32,
                                    static_cast<int32_t>(value));
  return written + 1;
}
