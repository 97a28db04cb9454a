#include "utils/scripts/script_param.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "utils/common/base64.h"
#include "utils/common/char_class.h"
#include "utils/scripts/scripts.h"
#include "varlib/varlib.h"

namespace {

constexpr std::size_t kIntegerMaxChars = 15;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
using zuk::is_digit;

zuk::Error syntax() { return zuk::Error{SCRIPT_ERR_SYNTAX}; }

// 'text': a backslash escapes a quote or a backslash and nothing else.
zuk::Result<script_param> parse_string(std::string_view args, std::size_t& pos) {
  script_param param;
  param.type = SP_STR;
  for (std::size_t i = pos + 1; i < args.size(); ++i) {
    const char c = args[i];
    if (c == '\'') {
      pos = i + 1;
      return param;
    }
    if (c == '\\') {
      if (i + 1 >= args.size() || (args[i + 1] != '\'' && args[i + 1] != '\\')) return syntax();
      ++i;
    }
    param.text += args[i];
  }
  return syntax();  // not closed
}

// $(name): the name runs to the next ")" and starts with neither ")" nor a digit.
zuk::Result<script_param> parse_variable(std::string_view args, std::size_t& pos) {
  const std::size_t start = pos + 2;
  if (start >= args.size() || args[start] == ')' || is_digit(args[start])) return syntax();
  const std::size_t end = args.find(')', start);
  if (end == std::string_view::npos) return syntax();
  script_param param;
  param.type = SP_VAR;
  param.text = args.substr(start, std::min(end - start, SCRIPT_VARNAME_MAX));
  pos = end + 1;
  return param;
}

// Up to 15 digits and minus signs, followed by a comma, a blank or ")".
zuk::Result<script_param> parse_integer(std::string_view args, std::size_t& pos) {
  std::size_t length = 0;
  while (length < kIntegerMaxChars && pos + length < args.size() &&
         (is_digit(args[pos + length]) || args[pos + length] == '-'))
    ++length;
  const std::size_t next = pos + length;
  if (length == 0 || next >= args.size()) return syntax();
  if (args[next] != ',' && args[next] != ')' && !is_blank(args[next])) return syntax();

  const std::string digits(args.substr(pos, length));
  errno = 0;
  const long value = std::strtol(digits.c_str(), nullptr, 10);
  if (errno != 0 || value < INT32_MIN || value > INT32_MAX) return syntax();
  script_param param;
  param.type = SP_INT;
  param.number = static_cast<int32_t>(value);
  pos = next;
  return param;
}

zuk::Result<script_param> parse_param(std::string_view args, std::size_t& pos) {
  if (pos >= args.size()) return syntax();
  if (args[pos] == '\'') return parse_string(args, pos);
  if (args.substr(pos, 2) == "$(") return parse_variable(args, pos);
  return parse_integer(args, pos);
}

struct VarValue {
  tml_variable_type type;
  const void* value;  // owned by the store; null for a variable without a value
};

zuk::Result<VarValue> read_variable(const std::string& name, tml_scope* scope) {
  // Checking first keeps a missing name from being reported as a store error.
  if (scope == nullptr || VarlibExists(scope, name.c_str(), 0) == 0) return zuk::Error{SCRIPT_ERR_VARIABLE};
  const tml_variable_type type = VarlibGetType(scope, name.c_str());
  auto value = VarlibRead(scope, name.c_str());
  if (!value) return zuk::Error{SCRIPT_ERR_VARIABLE};
  return VarValue{type, *value};
}

zuk::Result<std::vector<uint8_t>> decode_base64(std::string_view text) {
  // Room for any text the decoder accepts, padded or not.
  std::vector<uint8_t> bytes(text.size() / 4 * 3 + 3);
  const int written = base64_decode(text, bytes);
  if (written < 0) return zuk::Error{written};
  bytes.resize(static_cast<std::size_t>(written));
  return bytes;
}

}  // namespace

zuk::Result<std::vector<script_param>> script_parse_params(std::string_view args) {
  std::vector<script_param> params;
  std::size_t pos = 0;
  if (!args.empty() && args.front() == ')') return params;
  for (;;) {
    auto param = parse_param(args, pos);
    if (!param) return zuk::Error{param.error()};
    params.push_back(std::move(*param));
    if (params.size() == SCRIPT_PARAM_MAX) return params;
    while (pos < args.size() && is_blank(args[pos])) ++pos;
    if (pos < args.size() && args[pos] == ')') return params;
    while (pos < args.size() && (is_blank(args[pos]) || args[pos] == ',')) ++pos;
  }
}

zuk::Result<std::string> script_param_string(const script_param& param, tml_scope* scope) {
  if (param.type == SP_STR) return param.text;
  if (param.type != SP_VAR) return syntax();
  auto var = read_variable(param.text, scope);
  if (!var) return zuk::Error{var.error()};
  if (var->type != TML_VAR_STRING) return zuk::Error{SCRIPT_ERR_VARIABLE};
  return std::string(var->value == nullptr ? "" : static_cast<const char*>(var->value));
}

zuk::Result<int32_t> script_param_int(const script_param& param, tml_scope* scope) {
  if (param.type == SP_INT) return param.number;
  if (param.type != SP_VAR) return syntax();
  auto var = read_variable(param.text, scope);
  if (!var) return zuk::Error{var.error()};
  if (var->type != TML_VAR_INT) return zuk::Error{SCRIPT_ERR_VARIABLE};
  return var->value == nullptr ? 0 : *static_cast<const int32_t*>(var->value);
}

zuk::Result<std::vector<uint8_t>> script_param_data(const script_param& param, tml_scope* scope) {
  if (param.type == SP_STR) return decode_base64(param.text);
  if (param.type != SP_VAR) return syntax();
  auto var = read_variable(param.text, scope);
  if (!var) return zuk::Error{var.error()};
  if (var->type == TML_VAR_STRING)
    return decode_base64(var->value == nullptr ? "" : static_cast<const char*>(var->value));
  if (var->type != TML_VAR_OPAQUE) return syntax();
  // The bytes themselves: what their Base64 rendering decodes to.
  const auto* opaque = static_cast<const tml_opaque*>(var->value);
  if (opaque == nullptr || opaque->length == 0 || opaque->bytes == nullptr) return std::vector<uint8_t>{};
  return std::vector<uint8_t>(opaque->bytes, opaque->bytes + opaque->length);
}
