#include "platforms/simulator/gui/emv_handler.h"

#include <QComboBox>
#include <cstdlib>
#include <string_view>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/gui/plain_palette.h"
#include "platforms/simulator/gui/sdbuttons.h"
#include "platforms/simulator/gui/skinned_dialog.h"
#include "platforms/simulator/gui/terminal_function_button.h"
#include "platforms/simulator/gui/terminal_settings.h"
#include "platforms/simulator/gui/terminal_widget.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "utils/common/container_of.h"
#include "utils/tracelog/tracelog.h"

namespace {

// Puts the layout's dialog button of `function` on the dialog, calling
// `slot`; false when the layout has none.
template <typename Slot>
bool attach_button(SkinnedDialog* dialog, std::string_view function, EmvHandler* handler, Slot slot) {
  for (list_head* p = etl.sim_sdbutton_lh.next; p != &etl.sim_sdbutton_lh; p = p->next) {
    term_button* entry = ZUK_CONTAINER_OF(p, term_button, joint);
    if (entry->function != function) continue;
    auto* button = new TerminalFunctionButton(dialog, entry, true);
    entry->widget = button;
    QObject::connect(button, &QAbstractButton::clicked, handler, slot);
    button->setPalette(dialog_button_palette(dialog));
    return true;
  }
  return false;
}

}  // namespace

EmvHandler::~EmvHandler() = default;

void EmvHandler::close_reader() {
  if (dialog == nullptr) return;
  dialog->hide();
  delete dialog;
  dialog = nullptr;
  list = nullptr;
}

void EmvHandler::insert() {
  close_reader();
  if (ejdialog != nullptr && ejdialog->isVisible()) return;  // a card is in
  dialog = new SkinnedDialog(pTermWidget, QStringLiteral("ICC card reader"));
  dialog->setModal(true);
  list = new QComboBox(dialog);
  list->resize(dialog->width() - 36, 20);
  // The card list holds the file's cards last first: inserting each at the
  // top shows them in file order.
  for (const icc_card* card = icc_list; card != nullptr; card = card->next)
    list->insertItem(0, QString::fromLocal8Bit(card->name.c_str()));
  list->setCurrentIndex(0);
  list->setFocus();
  if (!attach_button(dialog, "ICCInsert", this, &EmvHandler::insert_commit) ||
      !attach_button(dialog, "ICCCancel", this, &EmvHandler::insert_cancel)) {
    TRACE(SIMUL, "EmvHandler: Missing one of the sdbuttons in ICC Card reader.");
    showError(QStringLiteral("EmvHandler: Missing one of the sdbuttons in ICC Card reader."));
    // A broken layout is a failure, not a normal end.
    sim_exit(-1);
  }
  place_dialog_list(dialog, list);
  dialog->show();
}

void EmvHandler::insert_commit() {
  if (list == nullptr || list->currentText().isEmpty()) return;
  icc_insert(list->currentText().toLocal8Bit().constData());
  close_reader();
  if (ejdialog == nullptr) {
    ejdialog = new SkinnedDialog(pTermWidget, QStringLiteral("ICC card eject"));
    ejdialog->setSettings(psettings != nullptr ? psettings->GetEMVCardEjectSettings() : QDomElement());
    if (!attach_button(ejdialog, "ICCRemove", this, &EmvHandler::remove_card)) {
      TRACE(SIMUL, "EmvHandler: No sdbutton -%s-", "ICCRemove");
      sim_exit(-1);
    }
    if (etl.skinflag == 0) set_plain_colour(ejdialog, *box_bg);
    if (psettings != nullptr) psettings->AddToSaveCollection(ejdialog);
  }
  ejdialog->show();
  // The keys go on to the terminal while the card is in.
  pTermWidget->activateWindow();
  pTermWidget->setFocus();
  pTermWidget->raise();
}

void EmvHandler::remove_card() {
  if (ejdialog != nullptr) ejdialog->hide();
  icc_remove();
}

void EmvHandler::insert_cancel() { close_reader(); }
