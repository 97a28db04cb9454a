/*
 * Turns the layout's dialog button records into clickable buttons on a dialog, matched by function
 * name and coloured from the dialog's palette in skinned mode, else from silver when that exists.
 */
#include "platforms/simulator/gui/dialog_buttons.h"

#include <QDialog>
#include <algorithm>
#include <string_view>
#include <vector>

#include "platforms/simulator/gui/skin_image.h"
#include "platforms/simulator/gui/terminal_function_button.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "utils/common/container_of.h"

bool attach_dialog_buttons(QDialog* dialog, std::span<const DialogButton> buttons) {
  // One flag per wanted name, so a name that several records share counts once, and an empty list
  // of buttons gives true.
  std::vector<bool> found(buttons.size(), false);
  for (list_head* p = etl.sim_sdbutton_lh.next; p != &etl.sim_sdbutton_lh; p = p->next) {
    term_button& entry = *ZUK_CONTAINER_OF(p, term_button, joint);
    if (!entry.function.has_value()) continue;
    const auto wanted = std::find_if(buttons.begin(), buttons.end(), [&](const DialogButton& b) {
      return std::string_view(b.function) == *entry.function;
    });
    if (wanted == buttons.end()) continue;
    found[static_cast<std::size_t>(wanted - buttons.begin())] = true;
    // A trigger widget would make the button show and hide it as well.
    entry.trigwidget = nullptr;
    auto* button = new TerminalFunctionButton(dialog, &entry, true);
    entry.widget = button;
    // The dialog is the connection's context, so Qt drops the connection with it. The action is
    // copied into the connection, so buttons need not outlive this call.
    QObject::connect(button, &QAbstractButton::clicked, dialog, wanted->action);
    if (skinned_mode())
      button->setPalette(dialog->palette());
    else if (silver != nullptr)
      button->setPalette(*silver);
  }
  return std::all_of(found.begin(), found.end(), [](bool f) { return f; });
}
