/*
 * Joins the device dialogs to the button entries of the terminal layout. The attaching function
 * walks the layout's circular list, makes a child button of the dialog for each entry that matches
 * a requested function, and reports whether every request was met. The palette and the list's
 * place depend on skinned mode.
 */
#include "platforms/simulator/gui/sdbuttons.h"

#include <QAbstractButton>
#include <algorithm>
#include <vector>

#include "platforms/simulator/gui/plain_palette.h"
#include "platforms/simulator/gui/skin_image.h"
#include "platforms/simulator/gui/terminal_function_button.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "utils/common/container_of.h"

const QPalette& dialog_button_palette(const QWidget* dialog) {
  return skinned_mode() || silver == nullptr ? dialog->palette() : *silver;
}

bool attach_dialog_buttons(QWidget* dialog, std::initializer_list<DialogButtonSlot> buttons) {
  std::vector<bool> found(buttons.size(), false);
  for (list_head* p = etl.sim_sdbutton_lh.next; p != &etl.sim_sdbutton_lh; p = p->next) {
    term_button& entry = *ZUK_CONTAINER_OF(p, term_button, joint);
    if (!entry.function.has_value()) continue;
    std::size_t i = 0;
    for (const DialogButtonSlot& button : buttons) {
      // Several entries may carry one function, and each gets its own button with the same
      // handler. Matches are noted per slot, so three entries for the first of two slots still
      // leave {true, false} and a false result.
      if (*entry.function == button.function) {
        found[i] = true;
        entry.trigwidget = nullptr;
        auto* widget = new TerminalFunctionButton(dialog, &entry, true);
        entry.widget = widget;
        QObject::connect(widget, &QAbstractButton::clicked, dialog, button.clicked);
        widget->setPalette(dialog_button_palette(dialog));
      }
      ++i;
    }
  }
  return std::find(found.begin(), found.end(), false) == found.end();
}

void place_dialog_list(QWidget* dialog, QWidget* list) {
  if (skinned_mode()) {
    list->move(18, 64);
    return;
  }
  list->move(18, 10);
  if (box_bg != nullptr) set_plain_colour(dialog, *box_bg);
}
