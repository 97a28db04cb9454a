// The multi-tap editor: one key at a time on the form context's buffers.
#pragma once

#include "browser/cvbr/engine/fpm.h"

// One key code with its flags. 0 or -32205.
int input_simple(fpm_cx* fpm, int key, int phone_like);
// Puts a "-" in front of the text, or takes it away; an empty text stays.
int input_changesign(fpm_cx* fpm);
// Removes the pending character, else the one before the cursor.
int delete_last(fpm_cx* fpm);
// Empties the text.
int fpm_clear_field(fpm_cx* fpm);
// Formats the raw text into the text shown and learns what the position
// after it takes; `blink` alternates the cursor of a text input. 0 or
// -32205. Without `cursor` a text input shows no cursor.
int fill_buffers(fpm_cx* fpm, int blink, bool cursor = true);
