// The display, keyboard and touch simulation as the start-up and the windows
// call it.
#pragma once

#include <chrono>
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
// keyboard, else lost. The windows may hand a key on well after it was
// pressed; one pressed before the last cancel that emptied the queue is
// dropped, as the cancel would have dropped it had it come in time. Without
// a time, the key was pressed now.
void sim_key_pressed(int chanId, int key);
void sim_key_pressed(int chanId, int key, std::chrono::steady_clock::time_point pressed_at);

// A mouse action on the display (press: 1 pressed, 2 moved while pressed,
// 0 released): offered to the drawing board, else queued as keys are, for
// the touch sub-channel; moves are never queued.
void sim_touch_scr_event(int chanId, std::int16_t x, std::int16_t y, int press);
