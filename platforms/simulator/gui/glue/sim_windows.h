// The windows' side of the glue. The simulator's start-up installs its
// windows here; until then (and in every test without windows) the headless
// side answers: nothing is drawn or printed, a beep counts when its sound
// file exists, the risk-management question is declined and select() is the
// system's.
#pragma once

#include <sys/select.h>

#include <cstdint>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "utils/common/entry.h"

class SimWindows {
 public:
  virtual ~SimWindows() = default;

  virtual int select(int n, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, timeval* timeout);
  // Copies display memory to its widget; the glue handles events after.
  virtual void update_window(int chanId);
  virtual void print_line(unsigned char* line);
  // Signature ink on the main display's widget.
  virtual void ink_point(int x, int y, const sim_ink_box& box);
  virtual void ink_line(int x0, int y0, int x1, int y1, const sim_ink_box& box);
  // Rebuilds the dimmed colour tables of every display mode.
  virtual void init_dark_color_table(int strength);
  // `file` is "common/sound/<freq>-<len>.wav"; 1 when it exists (and, with
  // windows, was started), else 0.
  virtual std::int8_t beep(const char* file);
  virtual icc_verdict risk_mgmt_ask(int again);
  // Closes the windows before the process ends.
  virtual void close_all();
};

// The windows in force.
SimWindows& sim_windows();

// Installs `windows` (null restores the headless side) and returns the one it
// replaced (null when that was the headless side).
SimWindows* sim_set_windows(SimWindows* windows);

// The browser's shut-down, which sim_exit runs first. The simulator's
// start-up installs the engine's CvbrTerminate; until then there is no
// browser to shut down.
extern zuk::Entry<int()> sim_browser_terminate;
