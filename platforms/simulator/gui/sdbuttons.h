// The device dialogs' buttons: each dialog-button entry of the layout whose
// function the dialog names becomes a text button on it, at the entry's
// place counted from the dialog's bottom, with the dialog's palette when
// skinned and the shared silver one otherwise.
#pragma once

#include <functional>
#include <initializer_list>

class QPalette;
class QWidget;

struct DialogButtonSlot {
  const char* function;
  std::function<void()> clicked;
};

// The palette of a dialog's buttons: the dialog's own when skinned (or
// before the silver one exists), the silver one otherwise.
const QPalette& dialog_button_palette(const QWidget* dialog);

// True when every named function has at least one entry.
bool attach_dialog_buttons(QWidget* dialog, std::initializer_list<DialogButtonSlot> buttons);

// Places a dialog's drop-down list: below the skin's head when skinned;
// else at the top, on the dialogs' plain box_bg colour.
void place_dialog_list(QWidget* dialog, QWidget* list);
