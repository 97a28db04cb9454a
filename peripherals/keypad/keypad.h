// Key names as pages write them.
#pragma once

#include <cstdint>

// The name is not a key's.
inline constexpr int32_t KEYPAD_ERR_UNKNOWN_KEY = -33501;

// The key code of an upper-case key name, or KEYPAD_ERR_UNKNOWN_KEY.
int key_desc2scancode(const char* description);
