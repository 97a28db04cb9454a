/*
 * Translates between key names and key codes by searching one table from the top, so the first
 * matching row wins in both directions.
 */
#include <cstring>

#include "peripherals/keypad/keypad.h"

// The digits and DOT use their ASCII codes, such as 48 for "0". kKeyMapRows must equal the number
// of rows: a missing one would leave a null name for strcmp.
const hmi_key_code_descr g_key_map_tbl[kKeyMapRows] = {
    {"0", 48},     {"1", 49},      {"2", 50},    {"3", 51},      {"4", 52},      {"5", 53},     {"6", 54},
    {"7", 55},     {"8", 56},      {"9", 57},    {"DOWN", 129},  {"UP", 130},    {"LEFT", 131}, {"RIGHT", 132},
    {"MENU", 134}, {"DOT", 46},    {"ENTER", 138}, {"VAL", 133}, {"STOP", 137},  {"00", 139},   {"CANCEL", 136},
    {"SYS", 149},  {"LFEED", 135}, {"F1", 140},  {"F2", 141},    {"F3", 142},    {"F4", 143},   {"F5", 144},
    {"F6", 145},   {"F7", 146},    {"F8", 147},  {"F9", 148},    {"ANY", 255},
};

int key_desc2scancode(const char* description) {
  if (description == nullptr) return KEYPAD_ERR_UNKNOWN_KEY;
  for (const hmi_key_code_descr& row : g_key_map_tbl) {
    if (std::strcmp(row.name, description) == 0) return row.key;
  }
  return KEYPAD_ERR_UNKNOWN_KEY;
}

const char* key_scancode2desc(int key) {
  for (const hmi_key_code_descr& row : g_key_map_tbl) {
    if (row.key == key) return row.name;
  }
  return "invalid";
}
