// The browser's languages and the default one.
#pragma once

#include <array>

enum language_id : int { LANG_ENGL = 0, LANG_FR = 1, LANG_SP = 2, LANG_MAX = 3 };

// Indexed by language_id.
inline constexpr std::array<const char*, LANG_MAX> lang_names = {"english", "french", "spanish"};

// The language named by the first item of cvbr.languages (compared over the
// item's length, so "fr" names French); LANG_ENGL when the variable cannot be
// read or no name matches.
language_id get_def_language();
