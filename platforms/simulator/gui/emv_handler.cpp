/*
 * Runs the card reader as two dialogs that hand over to each other. Opening the reader rebuilds
 * its dialog and fills the list from the loaded cards; committing passes the chosen name to the
 * simulation, drops the reader and shows the eject dialog. That dialog's visibility is the only
 * record here that a card is in, so removing the card hides it and thereby lets the reader open
 * again.
 */
#include "platforms/simulator/gui/emv_handler.h"

#include <QComboBox>
#include <cstdlib>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/gui/plain_palette.h"
#include "platforms/simulator/gui/sdbuttons.h"
#include "platforms/simulator/gui/skinned_dialog.h"
#include "platforms/simulator/gui/terminal_settings.h"
#include "platforms/simulator/gui/terminal_widget.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "utils/tracelog/tracelog.h"

EmvHandler::~EmvHandler() = default;

void EmvHandler::close_reader() {
  if (dialog == nullptr) return;
  dialog->hide();
  delete dialog;
  dialog = nullptr;
  // The combo box is the dialog's child and was deleted with it, so this pointer must be cleared
  // too.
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
  // Qt keeps the first item added selected as others go in above it: with A, B in the file, B
  // would stay current without this.
  list->setCurrentIndex(0);
  list->setFocus();
  if (!attach_dialog_buttons(dialog, {{"ICCInsert", [this] { insert_commit(); }},
                                      {"ICCCancel", [this] { insert_cancel(); }}})) {
    TRACE(SIMUL, "EmvHandler: Missing one of the sdbuttons in ICC Card reader.");
    showError(QStringLiteral("EmvHandler: Missing one of the sdbuttons in ICC Card reader."));
    // A broken layout is a failure, not a normal end.
    sim_exit(-1);
  }
  place_dialog_list(dialog, list);
  dialog->show();
}

void EmvHandler::insert_commit() {
  // With no cards loaded the text is empty, and the reader simply stays open.
  if (list == nullptr || list->currentText().isEmpty()) return;
  // The name is read before close_reader() destroys the list.
  icc_insert(list->currentText().toLocal8Bit().constData());
  close_reader();
  // Later insertions only show this dialog again, so its settings are applied and its saving
  // registered once.
  if (ejdialog == nullptr) {
    ejdialog = new SkinnedDialog(pTermWidget, QStringLiteral("ICC card eject"));
    ejdialog->setSettings(psettings != nullptr ? psettings->GetEMVCardEjectSettings() : QDomElement());
    if (!attach_dialog_buttons(ejdialog, {{"ICCRemove", [this] { remove_card(); }}})) {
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
