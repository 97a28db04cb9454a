#include "utils/common/language.h"

#include <string_view>

#include "utils/common/sep_list.h"
#include "utils/common/var_text_reader.h"

language_id get_def_language() {
  char languages[256];
  if (!common_read_var_text(var_scope_ref::system, "cvbr.languages", languages)) return LANG_ENGL;
  const std::string_view item = first_item(languages);
  for (int id = 0; id < LANG_MAX; ++id) {
    const std::string_view name = lang_names[static_cast<std::size_t>(id)];
    // Compared over the item's length: a longer item never matches, since
    // the name's terminator differs from the item's next character.
    if (item.size() <= name.size() && name.substr(0, item.size()) == item)
      return static_cast<language_id>(id);
  }
  return LANG_ENGL;
}
