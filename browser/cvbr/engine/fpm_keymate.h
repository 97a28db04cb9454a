// The multi-tap key table: which characters each keypad key gives, by the
// keypad's type and the page language.
#pragma once

#include "browser/cvbr/engine/fpm.h"
#include "utils/common/language.h"

// Key mappings of keypads no platform model reports yet, numbered after
// the platform's own modes.
inline constexpr int kmap_isc = 8;
inline constexpr int kmap_iwl = 9;

// 0: kmap15 and its variants; 2: kmap_isc; 1: every other key mapping.
int fpm_keypad_type(int keymap);

// The table of `lang` for the terminal's keypad, built again only when the
// language or the keypad changed; the context then uses it. 0 or -32216.
int input_build_lang(fpm_cx* fpm, language_id lang);

// The table of a keypad type and language, built afresh.
fpm_key_table fpm_build_key_table(int keypad_type, language_id lang);

// The entry of a key ('0'..'9', '.'), null for any other key.
const std::string* fpm_key_chars(const fpm_key_table& table, int key);
// The character after `c` on `key`, wrapping to the first; 0 when `c` is not
// on the key.
char input_next_character_text(const fpm_key_table& table, char c, int key);
bool input_match_character(const fpm_key_table& table, char c, int key);
