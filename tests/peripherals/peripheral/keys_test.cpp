/*
 * Checks the key table through both lookups, name to code and back, so a name or code listed twice
 * would fail.
 */
#include <gtest/gtest.h>

#include <string>

#include "peripherals/keypad/keypad.h"

TEST(KeyNames, EveryNameMapsToItsCodeAndBack) {
  for (const hmi_key_code_descr& row : g_key_map_tbl) {
    EXPECT_EQ(key_desc2scancode(row.name), row.key) << row.name;
    EXPECT_STREQ(key_scancode2desc(row.key), row.name);
  }
  EXPECT_EQ(key_desc2scancode("ANY"), 255);
  EXPECT_EQ(key_desc2scancode("STOP"), 137);
}

TEST(KeyNames, UnknownNamesAndCodes) {
  // Names match exactly, with case and blanks, and null counts as unknown.
  for (const char* name : {"any", "", "F10", "ENTER ", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(key_desc2scancode(name), KEYPAD_ERR_UNKNOWN_KEY);
  }
  EXPECT_STREQ(key_scancode2desc(250), "invalid");
  EXPECT_STREQ(key_scancode2desc(254), "invalid");
}
