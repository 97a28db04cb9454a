#include "utils/exp/exp_store.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "utils/exp/exp_result_name.h"
#include "varlib/cast.h"
#include "varlib/varlib.h"

namespace {

// The room the value's text gets, terminator included.
constexpr std::size_t kTextSize = 16;

}  // namespace

double exp_store_value(tml_scope* scope, std::string_view name_view) {
  if (scope == nullptr || name_view == EXP_RESULT_NAME) return 0;
  const std::string name(name_view);
  // Checking first keeps a missing name from being reported as a store error.
  if (VarlibExists(scope, name.c_str(), 0) == 0) return 0;
  const tml_variable_type type = VarlibGetType(scope, name.c_str());
  auto formatter = VarlibGetFormatter(scope, name.c_str());
  auto value = VarlibRead(scope, name.c_str());
  if (!formatter || !value) return 0;

  void* raw = nullptr;
  const int rc = VarlibConvert(*value, type, TML_VAR_STRING, *formatter, &raw);
  ValueBuffer text(raw);
  if (rc < 0 || !text) return 0;
  char digits[kTextSize];
  std::strncpy(digits, static_cast<const char*>(text.get()), kTextSize - 1);
  digits[kTextSize - 1] = '\0';
  return static_cast<double>(std::strtol(digits, nullptr, 10));
}
