// What a model's keypad sends: the key mapping of a model by its number, and
// the raw codes under a mapping. The simulator's built-in keypad asks, so
// that its labelled keys do on every model what their labels say.
#pragma once

#include <string_view>

#include "platforms/terminal/terminfo/terminal_info.h"

// The key mapping of the model of that number; the first model's for an
// unknown number, as the platform layer's model choice falls back to it.
KeyMappingMode model_keymap(std::string_view model);

// The browser key that a raw platform code becomes under the mapping (no
// double press, nothing remembered).
int keymap_key(KeyMappingMode mode, int raw);

// The lowest function-key code (64 to 72) that the mapping turns into the
// browser key the plain conversion makes of `raw`; `raw` itself when no
// function key does.
int keymap_function_key(KeyMappingMode mode, int raw);
