/*
 * Runs one script call: finds the function whose name starts the text, parses what follows the "("
 * and hands the parameters and the output buffer to its callback. The callback's result is
 * returned unchanged.
 */
#include <cstring>
#include <new>
#include <string_view>

#include "utils/scripts/script_functions.h"
#include "utils/scripts/scripts.h"

namespace {

// The first function whose name, directly followed by "(", begins the script.
const script_func* find_function(std::string_view script) {
  for (const script_func& func : script_functions()) {
    // The strict size test guarantees a character after the name to compare with "(".
    if (func.name.size() < script.size() && script.starts_with(func.name) && script[func.name.size()] == '(')
      return &func;
  }
  return nullptr;
}

}  // namespace

int script_cmd_line(const char* script, char* out_str, int out_size, tml_scope* scope) {
  if (script == nullptr) return SCRIPT_ERR_SYNTAX;
  const std::string_view text(script);
  const script_func* func = find_function(text);
  if (func == nullptr) return SCRIPT_ERR_SYNTAX;

  std::vector<script_param> params;
  try {
    auto parsed = script_parse_params(text.substr(func->name.size() + 1));
    if (!parsed) return parsed.error();
    params = std::move(*parsed);
  } catch (const std::bad_alloc&) {
    return SCRIPT_ERR_MEMORY;
  }
  // A null buffer or negative size becomes an empty span, so writers that check the room never
  // touch it.
  const std::span<char> out(out_str, out_str == nullptr || out_size < 0 ? 0 : static_cast<std::size_t>(out_size));
  try {
    return func->callback(params, scope, out);
  } catch (const std::bad_alloc&) {
    return SCRIPT_ERR_OPERATION;
  }
}
