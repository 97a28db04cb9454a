// The multi-tap characters of each key: a base per key and at most one
// addition chosen by keypad type, plus the language's accented letters.
// Texts are ISO 8859-1 bytes.
#include "browser/cvbr/engine/fpm_keymate.h"

#include <new>
#include <string_view>

#include "platforms/terminal/terminfo/terminal_info.h"
#include "utils/common/module_state.h"

namespace {

// Indexed by digit, with "." last. The order in a string is the order of the taps, so the digit
// itself comes first. Key 7 stops at "Pp" and key 9 at "Yy" because the place of Q and Z depends
// on the keypad type.
constexpr std::string_view keymate_base[FPM_KEYS] = {
    "0", "1", "2AaBbCc", "3DdEeFf", "4GgHhIi", "5JjKkLl", "6MmNnOo", "7Pp", "8TtUuVv", "9WwXxYy", ""};

constexpr std::string_view keymate_base_7_Q = "QqRrSs";
constexpr std::string_view keymate_base_7_lQ = "RrSs";
constexpr std::string_view keymate_base_9_Z = "Zz";
constexpr std::string_view keymate_base_1_QZ = "QqZz";
constexpr std::string_view keymate_base_dot = ".,?!@'-_():;&/%*#+<=>\"$`^\xA8\xA4\xB0";
constexpr std::string_view keymate_base_0_score = "- ";
constexpr std::string_view keymate_base_0_score_b = "- .,?!@'_():;&/%*#+<=>\"$`^\xA8\xA4\xB0";
constexpr std::string_view keymate_base_0 = " ";

// The sizes guard the hand-written escapes. The second table holds the same symbols with "-" moved
// to the front and a space added, hence 28 and 29.
static_assert(keymate_base_dot.size() == 28);
static_assert(keymate_base_0_score_b.size() == 29);

// Accented letters by key (2, 3, 4, 6 and 8 only).
struct lang_addition {
  // Positions follow the base table. A letter placed at a key for which type_addition gives
  // something would not be used.
  std::string_view by_key[FPM_KEYS];
};
constexpr lang_addition keymate_fr = {{"", "", "\xE0\xC4\xE4\xC2\xE2\xE7", "\xE9\xE8\xCB\xEB\xCA\xEA",
                                       "\xCF\xEF\xCE\xEE", "", "\xD6\xF6\xD4\xF4", "", "\xF9\xDC\xFC\xDB\xFB",
                                       "", ""}};
constexpr lang_addition keymate_sp = {{"", "", "\xC1\xE1\xC2\xE2\xC7\xE7", "\xC9\xE9\xCA\xEA",
                                       "\xCD\xED\xCE\xEE", "", "\xD3\xF3\xD4\xF4\xD1\xF1", "",
                                       "\xDA\xFA\xDB\xFB", "", ""}};

constexpr std::size_t kDotKey = 10;

// One table for the program, with what it was built for.
struct keymate_state {
  fpm_key_table table;
  // LANG_MAX and -1 mark a table not built yet. Contexts point at `table` itself, so building it
  // for one context changes the characters of every context that uses it.
  language_id curr_lang = LANG_MAX;
  int keypad_type = -1;
  void reset() { *this = keymate_state{}; }
};
keymate_state& keymate() {
  static keymate_state s;
  return s;
}
const zuk::StateReset reset_keymate{"fpm_keymate", [] { keymate().reset(); }};

// Type 0 has its symbols on key 1 and nothing on ".", while the other types put them on "." and Q
// and Z on key 1. Types other than 0 and 1 repeat the symbols on key 0. An empty answer leaves the
// key to the language's letters.
std::string_view type_addition(int keypad_type, std::size_t key) {
  switch (key) {
    case 0:
      return keypad_type == 0   ? keymate_base_0
             : keypad_type == 1 ? keymate_base_0_score
                                : keymate_base_0_score_b;
    case 1:
      return keypad_type == 0 ? keymate_base_dot : keymate_base_1_QZ;
    case 7:
      return keypad_type == 0 ? keymate_base_7_Q : keymate_base_7_lQ;
    case 9:
      return keypad_type == 0 ? keymate_base_9_Z : std::string_view{};
    case kDotKey:
      return keypad_type == 0 ? std::string_view{} : keymate_base_dot;
    default:
      return {};
  }
}

std::size_t key_index(int key) {
  if (key >= '0' && key <= '9') return static_cast<std::size_t>(key - '0');
  if (key == '.') return kDotKey;
  // FPM_KEYS is one past the last index and stands for "no such key".
  return FPM_KEYS;
}

}  // namespace

int fpm_keypad_type(int keymap) {
  switch (keymap) {
    case kmap15:
    case kmap15_3function:
    case kmap15_2function_1scroll:
    case kmap15_4lateral:
      return 0;
    case kmap_isc:
      return 2;
    default:
      return 1;
  }
}

// Each entry is the base plus at most one addition. For type 0 and LANG_FR, key 2 is "2AaBbCc"
// followed by six accented letters, and key 7 is "7PpQqRrSs". Languages other than LANG_FR and
// LANG_SP add no letters.
fpm_key_table fpm_build_key_table(int keypad_type, language_id lang) {
  const lang_addition* extra = lang == LANG_FR ? &keymate_fr : lang == LANG_SP ? &keymate_sp : nullptr;
  fpm_key_table table;
  for (std::size_t key = 0; key < FPM_KEYS; ++key) {
    table[key] = keymate_base[key];
    // Keys 0, 1, 7, 9 and "." take the keypad's addition, the others the
    // language's.
    const std::string_view by_type = type_addition(keypad_type, key);
    if (!by_type.empty())
      table[key] += by_type;
    else if (extra != nullptr)
      table[key] += extra->by_key[key];
  }
  return table;
}

int input_build_lang(fpm_cx* fpm, language_id lang) {
  keymate_state& km = keymate();
  const int keypad = fpm_keypad_type(terminal_info.keymap);
  // The pointer is compared too, so a context not yet attached gets its table even when nothing
  // else changed. LANG_MAX is never taken as a match, being also the mark of an unbuilt table.
  if (lang == km.curr_lang && lang != LANG_MAX && keypad == km.keypad_type && fpm->lang_table == &km.table)
    return 0;
  try {
    // The new table is complete before it is assigned, so running out of memory while building
    // keeps the former table with its matching language and keypad.
    km.table = fpm_build_key_table(keypad, lang);
  } catch (const std::bad_alloc&) {
    return FPM_ERR_MEMORY;
  }
  km.curr_lang = lang;
  km.keypad_type = keypad;
  fpm->lang_table = &km.table;
  return 0;
}

const std::string* fpm_key_chars(const fpm_key_table& table, int key) {
  const std::size_t i = key_index(key);
  return i < FPM_KEYS ? &table[i] : nullptr;
}

char input_next_character_text(const fpm_key_table& table, char c, int key) {
  const std::string* chars = fpm_key_chars(table, key);
  if (chars == nullptr) return 0;
  const std::size_t at = chars->find(c);
  if (at == std::string::npos) return 0;
  // On "2AaBbCc", 'C' gives 'c' and 'c' wraps to '2'. The search finds the first occurrence, so a
  // character listed twice on a key would make the taps loop and never reach what follows its
  // second copy.
  return (*chars)[(at + 1) % chars->size()];
}

bool input_match_character(const fpm_key_table& table, char c, int key) {
  const std::string* chars = fpm_key_chars(table, key);
  // An unknown key and an empty entry both answer false.
  return chars != nullptr && chars->find(c) != std::string::npos;
}
