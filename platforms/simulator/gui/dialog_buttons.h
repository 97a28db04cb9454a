// The buttons of a device dialog: the layout's dialog buttons whose
// function the dialog names, as plain text buttons on it.
#pragma once

#include <functional>
#include <span>

class QDialog;

struct DialogButton {
  const char* function;
  std::function<void()> action;
};

// Puts every layout entry named in buttons on dialog, each click running its
// action; false when a name has no entry.
bool attach_dialog_buttons(QDialog* dialog, std::span<const DialogButton> buttons);
