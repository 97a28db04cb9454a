// The checks of an input's text against its limits, and its store into the
// input's variable when `store` is set: 0 when the text passes. Each
// failure writes its text into "err.baddata_reason" of the system scope and
// answers -32206.
#pragma once

#include <string_view>

#include "browser/cvbr/engine/fpm.h"

int fpm_text_validator(fpm_cx* fpm, std::string_view text, bool store);
int fpm_password_validator(fpm_cx* fpm, std::string_view text, bool store);
int fpm_signed_validator(fpm_cx* fpm, std::string_view text, bool store);
int fpm_unsigned_validator(fpm_cx* fpm, std::string_view text, bool store);
int fpm_date_validator(fpm_cx* fpm, std::string_view text, bool store);

// More than 6 characters with an upper-case letter, a lower-case letter and
// a character that is not a letter.
bool fpm_password_complex(std::string_view text);
