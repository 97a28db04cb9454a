// Building the simulator's windows once at start-up, and choosing the
// terminal model they show.
#pragma once

#include <QColor>
#include <QPalette>

class AmgGui;
class TerminalWidget;

// The dialogs' palette without skin, and the keypad's colour without skin.
extern QPalette* silver;
extern QColor* box_bg;
extern TerminalWidget* pTermWidget;
extern AmgGui* amgGui;

// Takes the model of the settings ("8550" when it has none), writes it back
// into them and makes it the layout's model. Always 0.
int set_terminal_model();

// Builds every window and handler: the terminal window with its display,
// keypad and function buttons, the printer window when the model has a
// printer, and shows them. Always 0.
int init_qt();
