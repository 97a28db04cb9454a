// The device dialogs' buttons: each dialog-button entry of the layout whose
// function the dialog names becomes a text button on it, at the entry's
// place counted from the dialog's bottom, with the dialog's palette when
// skinned and the shared silver one otherwise.
#pragma once

#include <functional>
#include <initializer_list>

class QWidget;

struct DialogButtonSlot {
  const char* function;
  std::function<void()> clicked;
};

// True when every named function has at least one entry.
bool attach_dialog_buttons(QWidget* dialog, std::initializer_list<DialogButtonSlot> buttons);
