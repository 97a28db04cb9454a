// When a keypad key was pressed, for the simulated keyboard: the windows
// hand a key on only when they process their events, which a busy browser
// may do well after the press.
#pragma once

#include <chrono>

class QCoreApplication;

// From now on, watches the input events that `app` delivers, where the
// window system stamps them with its own clock (X11); elsewhere the stamps
// are made up and a key counts as pressed when it is handed on.
void watch_key_press_times(QCoreApplication* app);

// When the input event being delivered now happened; now, outside one.
std::chrono::steady_clock::time_point key_press_time();
