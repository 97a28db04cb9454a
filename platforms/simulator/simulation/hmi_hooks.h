// The display, keyboard and touch simulation as the start-up and the windows
// call it.
#pragma once

#include <cstdint>

// Starts the display for the model in etl.model: 0, or -1 for a model the
// simulator does not know (or no memory for its screens).
int init_hmi();

// The pixel memory of channel 0 or 1's current canvas (null for another
// channel or before start) and its backlight (0..100); the display widget
// reads both when it repaints.
std::uint8_t* get_current_bm(int chanId);
int get_backlight(int chanId);

// The code of a key name of the layout file ("HMI_KEY_ENTER", "0".."9"...),
// or 0.
std::uint8_t get_hmi_code(const char* hmicodestr);

// A keypad key pressed: queued when a handle on the channel holds the
// keyboard, else lost.
void sim_key_pressed(int chanId, int key);

// A mouse action on the display (press: 1 pressed, 2 moved while pressed,
// 0 released): offered to the drawing board, else queued as keys are, for
// the touch sub-channel; moves are never queued.
void sim_touch_scr_event(int chanId, std::int16_t x, std::int16_t y, int press);
