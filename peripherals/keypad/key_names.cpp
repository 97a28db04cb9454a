// Only the digit keys are known so far: their codes are their characters.
// The function and control keys join them with the keyboard driver.
#include <cstring>

#include "peripherals/keypad/keypad.h"

int key_desc2scancode(const char* description) {
  if (description != nullptr && std::strlen(description) == 1 && description[0] >= '0' && description[0] <= '9') {
    return description[0];
  }
  return KEYPAD_ERR_UNKNOWN_KEY;
}
