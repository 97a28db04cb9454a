/*
 * Keeps each list as one text in a system-scope variable, its items joined by semicolons, and maps
 * a variable's text to a number through a caller's table. An append reads the whole text, extends
 * a copy and writes it back, so the variable is the only state. The hexadecimal append only
 * converts its bytes and then takes the same path.
 */
#include "browser/parsers/icc/icc_string_list.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <string>
#include <string_view>

#include "browser/parsers/icc/icc_error_codes.h"
#include "browser/parsers/icc/icc_hex.h"
#include "utils/common/common_globals.h"
#include "utils/common/sep_list.h"
#include "varlib/varlib_access.h"

namespace {

constexpr std::size_t kEnumTextMax = 32;

}  // namespace

int AddStringToStringList(const char* varname, const char* item, int param) {
  if (varname == nullptr || item == nullptr) return ICC_ERR_VARLIB;
  const auto current = VarlibReadString(system_scope, varname);
  if (!current) return ICC_ERR_VARLIB;
  const std::string list(*current);
  // An item already listed answers 0 without a write, so the caller cannot tell it from an append.
  if ((param & STRING_LIST_UNIQUE) != 0 && sep_list_find(list, item) >= 0) return 0;
  // The item goes in unescaped, so it must not hold a semicolon itself: "A;B" with "C" becomes
  // "A;B;C".
  const std::string joined = list.empty() ? std::string(item) : list + ";" + item;
  return VarlibWriteString(system_scope, varname, joined.c_str()) == 0 ? 0 : ICC_ERR_VARLIB;
}

int AddHexaToStringList(const char* varname, const uint8_t* bytes, int length, int param) {
  // Checked before the cast below, which would turn a negative length into a huge size.
  if (length < 0 || (length > 0 && bytes == nullptr)) return ICC_ERR_VARLIB;
  return AddStringToStringList(varname, hex_text({bytes, static_cast<std::size_t>(length)}).c_str(), param);
}

int GetItemFromStringList(const char* varname, int index, char* out, int maxlen) {
  if (varname == nullptr || out == nullptr || maxlen <= 0) return -1;
  const auto list = VarlibReadString(system_scope, varname);
  if (!list) return -1;
  return sep_list_get_item(*list, index, std::span<char>(out, static_cast<std::size_t>(maxlen)));
}

int str2enum_get(const char* var_name, const enum_to_str* array) {
  if (var_name == nullptr || array == nullptr) return -1;
  const auto text = VarlibReadString(system_scope, var_name);
  if (!text || text->size() >= kEnumTextMax) return -1;
  std::string lower(*text);
  // Only the variable's text is lowered, so a table text with capitals can never match.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  for (const enum_to_str* row = array; row->str_val != nullptr; ++row) {
    if (lower == row->str_val) return row->enum_val;
  }
  return -1;
}
