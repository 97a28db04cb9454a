#include "varlib/sep_list_var.h"

#include <new>
#include <string>

#include "utils/common/error_codes.h"
#include "varlib/varlib.h"

int sep_list_add_var(const char* list, const char* item, tml_scope* scope, const char* varname) {
  if (list == nullptr || item == nullptr) return 0;
  std::string text;
  try {
    if (*list == '\0' && *item != '\0') {
      text = item;
    } else {
      text = list;
      text += ';';
      text += item;
    }
  } catch (const std::bad_alloc&) {
    return COMMON_ERR_MEMORY;
  }
  // Cast from text, so that a list variable of another type is converted
  // rather than read as raw bytes.
  return VarlibCast(scope, varname, text.c_str(), TML_VAR_STRING, nullptr, 0);
}
