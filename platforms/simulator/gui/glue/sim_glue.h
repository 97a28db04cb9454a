// The one road from the simulation to the windows: waiting while the windows
// stay alive, redrawing the display, printing, beeping and asking the user.
// Only plain types cross it, so the simulation needs no toolkit header.
#pragma once

#include <sys/select.h>

#include <cstdint>

enum beep_freq { BEEP_LOW = 0, BEEP_MEDIUM = 1, BEEP_HIGH = 2 };
enum beep_len { BEEP_CLICK = 0, BEEP_SHORT = 1, BEEP_LONG = 2 };

// The user's answer to the risk-management question.
enum icc_verdict { ICC_ONLINE = 0, ICC_OFFLINE = 1, ICC_DECLINE = 2 };

// Handles the pending window events once, without waiting.
void sim_process_events();

// Waits at least t ticks of 10 ms while handling window events; returns the
// ticks actually slept (t when the overshoot stays under 19 ms). t <= 0
// handles nothing and returns 0 for 0, -1 for a negative t.
int sim_sleep(int t);

// select() that keeps the windows alive while it waits.
int sim_select(int n, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, timeval* timeout);

// Shuts the browser down, closes every window and ends the process.
[[noreturn]] void sim_exit(int code);

// Copies the display memory of channel 0 or 1 to its widget, if it has one,
// and handles the pending window events.
void update_window(int chanId);

// Signature ink on the main display's widget, in its pixels, black and kept
// inside `box`: a point, or a line drawn when one of its ends lies in the
// box. The next update_window paints it over; nothing without windows.
struct sim_ink_box {
  int x;
  int y;
  int width;
  int height;
};
void sim_ink_point(int x, int y, const sim_ink_box& box);
void sim_ink_line(int x0, int y0, int x1, int y1, const sim_ink_box& box);

// Rebuilds the windows' dimmed colour tables for a backlight dimmed by
// `strength` percent (0: full light); nothing without windows.
void init_dark_color_table(int strength);

// Appends one 48-byte printer raster line to the printer window, if any.
void print_line(unsigned char* line);

// Plays "common/sound/<freq>-<len>.wav" without waiting; 1 when the file
// exists and was started, 0 when there is no such file.
std::int8_t sim_beep(beep_freq freq, beep_len len);

// Shows the modal risk-management question and returns the user's verdict.
icc_verdict icc_risk_mgmt_ask(int again);

// Removes a directory (an absolute path when recursive).
bool qt_rmdir(const char* pDirName, bool bRecursive);
