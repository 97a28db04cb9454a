// Plain messages on the display and the digit entry of the hard reset.
#pragma once

#include <span>

// Clears the display and writes the text from line 0, one line per '\n'
// (at most 128 characters each), in font 1; the number of lines.
int disp_mess(const char* text);
// Shows the text and, when `key` is positive, waits until that key (255:
// any key) arrives.
int hmi_mess(const char* text, int key);
// Shows the text and reads up to `max` digits (at most 31) into `buffer`;
// clear removes the last, stop empties it and clears *ok, enter ends.
int hmi_unsecure_pin(const char* text, std::span<char> buffer, int max, int* ok);
// Opens the display and every asynchronous channel, and closes them.
int hmi_open();
void hmi_close();
