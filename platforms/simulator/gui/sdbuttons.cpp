#include "platforms/simulator/gui/sdbuttons.h"

#include <QAbstractButton>
#include <algorithm>
#include <vector>

#include "platforms/simulator/gui/skin_image.h"
#include "platforms/simulator/gui/terminal_function_button.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "utils/common/container_of.h"

bool attach_dialog_buttons(QWidget* dialog, std::initializer_list<DialogButtonSlot> buttons) {
  std::vector<bool> found(buttons.size(), false);
  for (list_head* p = etl.sim_sdbutton_lh.next; p != &etl.sim_sdbutton_lh; p = p->next) {
    term_button& entry = *ZUK_CONTAINER_OF(p, term_button, joint);
    if (!entry.function.has_value()) continue;
    std::size_t i = 0;
    for (const DialogButtonSlot& button : buttons) {
      if (*entry.function == button.function) {
        found[i] = true;
        entry.trigwidget = nullptr;
        auto* widget = new TerminalFunctionButton(dialog, &entry, true);
        entry.widget = widget;
        QObject::connect(widget, &QAbstractButton::clicked, dialog, button.clicked);
        if (skinned_mode() || silver == nullptr)
          widget->setPalette(dialog->palette());
        else
          widget->setPalette(*silver);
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
  QPalette palette = dialog->palette();
  if (box_bg != nullptr) {
    palette.setColor(QPalette::Button, *box_bg);
    palette.setColor(QPalette::Window, *box_bg);
  }
  dialog->setPalette(palette);
}
