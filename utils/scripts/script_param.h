// Parameters of a script call and the rules by which functions take them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "utils/common/result.h"

struct tml_scope;

enum sp_type {
  SP_VAR = 0,  // $(name)
  SP_STR = 1,  // 'text', with \' and \\ resolved
  SP_INT = 2,  // decimal digits and minus signs
};

struct script_param {
  sp_type type = SP_STR;
  std::string text;    // the variable's name or the string's characters
  int32_t number = 0;  // the integer's value
};

inline constexpr std::size_t SCRIPT_PARAM_MAX = 3;
inline constexpr std::size_t SCRIPT_VARNAME_MAX = 1023;

// Reads the parameters from the text after the function's "(" up to the
// closing ")"; parameters beyond the third are not read. SCRIPT_ERR_SYNTAX
// for a malformed parameter or a list that does not close.
zuk::Result<std::vector<script_param>> script_parse_params(std::string_view args);

// A string: a string literal or a string variable.
zuk::Result<std::string> script_param_string(const script_param& param, tml_scope* scope);
// A number: an integer literal or an integer variable.
zuk::Result<int32_t> script_param_int(const script_param& param, tml_scope* scope);
// Digest data: the bytes of Base64 text given as a string literal or a string
// variable, or the bytes of an opaque variable.
zuk::Result<std::vector<uint8_t>> script_param_data(const script_param& param, tml_scope* scope);
