// The built-in layout: plain drawn keys and buttons around the model's
// display, for a model without a layout file.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "platforms/simulator/gui/term_layout.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/terminal/async/model_keypad.h"

namespace {

// The last key column starts at 151 and is 45 wide, which with a margin of 4 gives 200; the last
// row starts at 208 and is 30 high, which gives 242. A key added outside that grid needs these two
// raised.
constexpr int kKeypadWidth = 200;
constexpr int kKeypadHeight = 242;
constexpr int kPrinterWidth = 409;
constexpr int kPrinterHeight = 499;

// A null accel or accel2 means no shortcut, and a null color takes the default OliveDrab. Width is
// not stored, as each key is 45 wide.
struct KeyRow {
  int off_x, off_y;
  const char* texton;
  const char* accel;
  const char* accel2;
  std::uint8_t hmi_code;
  const char* color;
  int sy;
  // DOWN, UP and MENU: the code the running model's mapping turns into what
  // the label says, which on some keypads is another function key's.
  bool as_labelled = false;
};

// Counts from 1 and relies on the function keys having consecutive codes: key_f(3) is HMI_KEY_F1 +
// 2.
constexpr std::uint8_t key_f(int n) { return static_cast<std::uint8_t>(HMI_KEY_F1 + n - 1); }

// Columns are 49 apart (45 and a gap of 4) and rows 34 apart (30 and 4). OK is 64 high, two rows
// and the gap between them, so it runs from 106 to 170 and the row at 140 has no fourth key.
constexpr std::array<KeyRow, 25> kKeys{{
    {151, 106, "OK", "Return", "Enter", HMI_KEY_ENTER, "green", 64},
    {4, 4, "DOWN", "Down", nullptr, key_f(1), nullptr, 30, true},
    {53, 4, "UP", "Up", nullptr, key_f(2), nullptr, 30, true},
    {102, 4, "MENU", "F3", nullptr, key_f(3), nullptr, 30, true},
    {4, 38, "1", "1", nullptr, 0x31, nullptr, 30},
    {53, 38, "2\nabc", "2", nullptr, 0x32, nullptr, 30},
    {102, 38, "3\ndef", "3", nullptr, 0x33, nullptr, 30},
    {151, 38, "STOP", "Esc", nullptr, HMI_KEY_CLEAR, "red", 30},
    {4, 72, "4\nghi", "4", nullptr, 0x34, nullptr, 30},
    {53, 72, "5\njkl", "5", nullptr, 0x35, nullptr, 30},
    {102, 72, "6\nmno", "6", nullptr, 0x36, nullptr, 30},
    {151, 72, "C", "Backspace", nullptr, HMI_KEY_BCKSP, "yellow", 30},
    {4, 106, "7\npqrs", "7", nullptr, 0x37, nullptr, 30},
    {53, 106, "8\ntuv", "8", nullptr, 0x38, nullptr, 30},
    {102, 106, "9\nwxyz", "9", nullptr, 0x39, nullptr, 30},
    {4, 140, "FEED", "Print", nullptr, HMI_KEY_PAPER_FEED, nullptr, 30},
    {53, 140, "0", "0", nullptr, 0x30, nullptr, 30},
    {102, 140, "00", "#", "-", HMI_KEY_00_PT, nullptr, 30},
    {4, 174, "F4", "F4", nullptr, key_f(4), nullptr, 30},
    {53, 174, "F5", "F5", nullptr, key_f(5), nullptr, 30},
    {102, 174, "F6", "F6", nullptr, key_f(6), nullptr, 30},
    {151, 174, "SYS", "F10", nullptr, HMI_KEY_SYS, nullptr, 30},
    {4, 208, "F7", "F7", nullptr, key_f(7), nullptr, 30},
    {53, 208, "F8", "F8", nullptr, key_f(8), nullptr, 30},
    {102, 208, "F9", "F9", nullptr, key_f(9), nullptr, 30},
}};

struct ButtonRow {
  int off_x, off_y, sx;
  const char* texton;
  const char* accel;
  const char* function;
};

// Function buttons; the third only with a barcode scanner.
constexpr std::array<ButtonRow, 6> kFunctionButtons{{
    {4, 35, 45, "SWIPE", "S", "SwipeCard"},
    {53, 35, 45, "INSERT", "I", "InsertCard"},
    {102, 35, 45, "SCAN", "N", "BarcodeScanner"},
    {200, 35, 45, "MODEL", "M", "SwitchSim"},
    {4, 35, 45, "CLEAR", "P", "ClearPrinter"},
    {53, 35, 45, "CLIP", "B", "ClipPrinter"},
}};
// An index into kFunctionButtons, so it must follow the SCAN row if the rows are reordered.
constexpr std::size_t kScanButton = 2;

struct BodyRow {
  const char* title;
  int sx, sy, off_x, off_y;
};

constexpr std::array<BodyRow, 7> kDialogBodies{{
    {"ICC card reader", 266, 100, 200, 582},
    {"ICC card eject", 266, 100, 200, 582},
    {"Magnetic stripe card", 266, 100, 200, 582},
    {"Add card", 800, 180, 100, 300},
    {"Risk managment", 200, 150, 300, 300},
    {"Switch simulator model", 200, 150, 300, 300},
    {"Barcode scanner", 266, 100, 200, 582},
}};

// attach_dialog_buttons compares the function strings exactly, so a name changed here must also
// change in the dialog that asks for it, or that dialog gets no button.
constexpr std::array<ButtonRow, 16> kDialogButtons{{
    {20, 40, 50, "insert", nullptr, "ICCInsert"},
    {80, 40, 50, "cancel", nullptr, "ICCCancel"},
    {90, 60, 80, "remove card", nullptr, "ICCRemove"},
    {15, 40, 50, "swipe", nullptr, "MAGSwipe"},
    {75, 40, 50, "add", nullptr, "MAGAdd"},
    {135, 40, 50, "delete", nullptr, "MAGDelete"},
    {195, 40, 50, "cancel", nullptr, "MAGCancel"},
    {650, 40, 50, "ok", nullptr, "MAGADDOk"},
    {730, 40, 50, "cancel", nullptr, "MAGADDCancel"},
    {10, 40, 50, "offline", nullptr, "RISKMGTOffline"},
    {75, 40, 50, "decline", nullptr, "RISKMGTDecline"},
    {140, 40, 50, "online", nullptr, "RISKMGTOnline"},
    {10, 40, 50, "ok", nullptr, "SwitchModelOk"},
    {75, 40, 50, "cancel", nullptr, "SwitchModelCancel"},
    {20, 40, 50, "ok", nullptr, "IMAGEROk"},
    {80, 40, 50, "cancel", nullptr, "IMAGERCancel"},
}};

// A string must not be built from a null pointer, so null becomes nullopt, meaning not set.
layout_text text(const char* s) { return s != nullptr ? layout_text(s) : std::nullopt; }

void fill(term_button& button, const ButtonRow& row) {
  button.off_x = row.off_x;
  button.off_y = row.off_y;
  button.sx = row.sx;
  button.sy = 30;
  button.color = "gray";
  button.texton = row.texton;
  button.accel = text(row.accel);
  button.function = row.function;
}

// The built records are static and linked as they are, once filled; the
// keys' codes follow the running model on each use.
struct BuiltIn {
  std::array<term_keypb, kKeys.size()> keys;
  std::array<term_button, kFunctionButtons.size()> functions;
  std::array<term_sdbody, kDialogBodies.size()> bodies;
  std::array<term_button, kDialogButtons.size()> dialog_buttons;

  // Leaves the keys' hmi_code unset, because it depends on the model;
  // init_default_terminal_layout_config writes it on each call.
  BuiltIn() {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      const KeyRow& row = kKeys[i];
      term_keypb& key = keys[i];
      key.off_x = row.off_x;
      key.off_y = row.off_y;
      key.sx = 45;
      key.sy = row.sy;
      key.color = row.color != nullptr ? row.color : "OliveDrab";
      key.texton = row.texton;
      key.accel = text(row.accel);
      key.accel2 = text(row.accel2);
    }
    for (std::size_t i = 0; i < kFunctionButtons.size(); ++i) fill(functions[i], kFunctionButtons[i]);
    for (std::size_t i = 0; i < kDialogBodies.size(); ++i) {
      const BodyRow& row = kDialogBodies[i];
      bodies[i].title = row.title;
      bodies[i].sx = row.sx;
      bodies[i].sy = row.sy;
      bodies[i].off_x = row.off_x;
      bodies[i].off_y = row.off_y;
    }
    for (std::size_t i = 0; i < kDialogButtons.size(); ++i) fill(dialog_buttons[i], kDialogButtons[i]);
  }
};

// Built on the first call and kept until the program ends, so the addresses that the etl lists
// hold through joint stay valid.
BuiltIn& built_in() {
  static BuiltIn layout;
  return layout;
}

}  // namespace

// Sizes and places the windows first, then links the built-in records into the etl lists. The
// lists must not still hold these records from an earlier call, as list_add_tail would relink
// nodes already in use.
void init_default_terminal_layout_config() {
  const screen_ist* screen = etl.pscreen_cur[0];
  const term_ist* term = etl.pterm_cur;
  // No current screen counts as a display of size 0, so the layout is still built.
  const int w = screen != nullptr ? screen->maxw * etl.dsf[0] : 0;
  const int h = screen != nullptr ? screen->maxh * etl.dsf[0] : 0;
  // With a keypad, it and the display are both centred in the wider of the two. For a display of
  // 320 by 240, b is 320, the keypad goes to x 65 and y 250, and the body becomes 330 by 532; for
  // one 128 wide, b is 200 and the display goes to x 41.
  const int b = std::max(w, kKeypadWidth);

  etl.sim_keyp.sx = kKeypadWidth;
  etl.sim_keyp.sy = kKeypadHeight;
  etl.sim_keyp.off_x = etl.sim_keyp.off_y = 0;
  etl.sim_body.off_x = etl.sim_body.off_y = 0;
  etl.printer_body.off_x = etl.printer_body.off_y = 0;

  etl.sim_screen.off_x = 0;
  etl.sim_screen.off_y = 5;
  int height = 5 + h;
  // Without a keypad nothing is centred and the display stays at x 0, but b still keeps the body
  // at least 210 wide.
  if (term != nullptr && term->haskeypad) {
    height += 5;
    etl.sim_keyp.off_y = height;
    height += kKeypadHeight;
    etl.sim_screen.off_x = (b - w) / 2 + 5;
    etl.sim_keyp.off_x = (b - kKeypadWidth) / 2 + 5;
  }
  height += 40;  // a gap, the row of function buttons, a gap
  etl.sim_body.sx = b + 10;
  etl.sim_body.sy = height;

  etl.printer_body.sx = etl.printer_body.of_sx = kPrinterWidth;
  etl.printer_body.sy = etl.printer_body.of_sy = kPrinterHeight;
  etl.printer_body.of_off_x = etl.printer_body.of_off_y = 0;

  BuiltIn& layout = built_in();
  const KeyMappingMode keymap = model_keymap(std::to_string(etl.model));
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    const std::uint8_t code = kKeys[i].hmi_code;
    layout.keys[i].hmi_code =
        kKeys[i].as_labelled ? static_cast<std::uint8_t>(keymap_function_key(keymap, code)) : code;
  }
  // List order follows table order. The keys are linked even when the terminal has no keypad.
  for (term_keypb& key : layout.keys) list_add_tail(&key.joint, &etl.sim_keypb_lh);
  for (term_sdbody& body : layout.bodies) list_add_tail(&body.joint, &etl.sim_sdbody_lh);
  for (term_button& button : layout.dialog_buttons) list_add_tail(&button.joint, &etl.sim_sdbutton_lh);
  // With no current terminal the scan button is left out, as it is for a terminal without a
  // scanner.
  const bool scanner = term != nullptr && term->hasscanner;
  for (std::size_t i = 0; i < layout.functions.size(); ++i)
    if (i != kScanButton || scanner) list_add_tail(&layout.functions[i].joint, &etl.sim_button_lh);
}
