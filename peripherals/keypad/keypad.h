// Key names as pages write them, and the browser's key codes.
#pragma once

#include <cstdint>

// The name is not a key's.
inline constexpr int32_t KEYPAD_ERR_UNKNOWN_KEY = -33501;

inline constexpr int KEY_DOWN = 129;
inline constexpr int KEY_UP = 130;
inline constexpr int KEY_MENU = 134;
inline constexpr int KEY_LFEED = 135;
inline constexpr int KEY_CANCEL = 136;
inline constexpr int KEY_STOP = 137;
inline constexpr int KEY_ENTER = 138;
inline constexpr int KEY_ANY = 255;

struct hmi_key_code_descr {
  const char* name;
  int key;
};

inline constexpr int kKeyMapRows = 33;
extern const hmi_key_code_descr g_key_map_tbl[kKeyMapRows];

// The key code of a key name (exact match), or KEYPAD_ERR_UNKNOWN_KEY.
int key_desc2scancode(const char* description);
// The name of a key code, or "invalid".
const char* key_scancode2desc(int key);
