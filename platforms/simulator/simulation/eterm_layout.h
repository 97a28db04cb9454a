// The terminal layout and display state, the global `etl`: the running
// model with its current screens and modes (set by the display start-up),
// and the layout of the windows (keypad keys, function buttons, dialog
// bodies and buttons, window bodies) read from the model's layout file or
// built in. Declared here, below the windows, because the display
// simulation fills and reads its model fields; the simulator's
// configuration readers fill the rest.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platforms/simulator/simulation/terminal_models.h"
#include "utils/common/list.h"

// Positions are offsets from the owning window's top-left corner; sizes are
// width and height; all in pixels. Strings are absent when not given.
using layout_text = std::optional<std::string>;

struct term_body {
  int sx = 0, sy = 0;
  int off_x = 0, off_y = 0;
  layout_text body_icon;
};

struct term_sdbody {
  list_head joint;
  int sx = 0, sy = 0;
  layout_text body_icon;
  layout_text title;  // the dialog's name
  int off_x = 0, off_y = 0;
};

struct term_printer_body {
  int sx = 0, sy = 0;
  int off_x = 0, off_y = 0;
  layout_text body_icon;
  int of_off_x = 0, of_off_y = 0;  // the paper area inside the window
  int of_sx = 0, of_sy = 0;
};

struct term_keyp {
  int off_x = 0, off_y = 0;
  int sx = 0, sy = 0;
  layout_text body_icon;
};

struct term_screen {
  int off_x = 0, off_y = 0;
};

// One keypad key.
struct term_keypb {
  list_head joint;
  int off_x = 0, off_y = 0;
  int sx = 0, sy = 0;
  layout_text kpb_icon;       // key up
  layout_text kpb_icon_down;  // key pressed
  layout_text color;          // colour name of a drawn key
  layout_text texton;         // label; "\n" breaks lines
  layout_text accel;          // keyboard shortcuts, in the toolkit's key-sequence text
  layout_text accel2;
  std::uint8_t hmi_code = 0;  // platform key code
  void* widget = nullptr;     // the key's button, once the keypad is built
};

// One simulator function button, or one button of a device dialog.
struct term_button {
  list_head joint;
  int off_x = 0, off_y = 0;
  int sx = 0, sy = 0;
  layout_text kpb_icon;
  layout_text kpb_icon_down;
  layout_text color;
  layout_text texton;
  layout_text accel;
  layout_text function;        // simulator function or dialog action
  void* widget = nullptr;      // its button, once made
  void* trigwidget = nullptr;  // the window the button shows or hides
};

// One model number offered by the terminal identity file.
struct sim_models {
  list_head joint;
  layout_text model;
};

struct eterm_layout {
  std::array<int, 2> dsf{};  // display scale factor of screens 0 and 1
  int model = 0;             // the running model number
  std::array<mode_ist*, 2> pmode_cur{};
  std::array<const screen_ist*, 2> pscreen_cur{};
  const term_ist* pterm_cur = nullptr;
  list_head sim_keypb_lh;     // term_keypb
  list_head sim_button_lh;    // term_button: the terminal's and printer's function buttons
  list_head sim_sdbody_lh;    // term_sdbody, found by title
  list_head sim_sdbutton_lh;  // term_button, found by function
  list_head sim_models_lh;    // sim_models
  term_body sim_body;
  term_sdbody icc_body;  // filled by nobody
  term_printer_body printer_body;
  term_keyp sim_keyp;
  term_screen sim_screen;
  int skinflag = 0;  // 1 when the layout came from a layout file

  eterm_layout() = default;
  eterm_layout(const eterm_layout&) = delete;
  eterm_layout& operator=(const eterm_layout&) = delete;

  // Forgets the running model and its screens. The layout's lists and
  // records belong to the configuration readers, which empty them before
  // they read.
  void reset_display();
};

extern eterm_layout etl;
