/*
 * Fills a drop-down with the barcode names and ties the layout's two buttons to accept() and
 * reject(). The caller learns the choice from exec() and then reads currentText(), while the
 * dialog still exists.
 */
#include "platforms/simulator/gui/imager_dialog.h"

#include <QComboBox>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/gui/sdbuttons.h"
#include "platforms/simulator/gui/terminal_widget.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "utils/tracelog/tracelog.h"

ImagerDialog::ImagerDialog(const QList<QString>& names)
    : SkinnedDialog(pTermWidget, QStringLiteral("Barcode scanner")) {
  // A child of the dialog, so Qt deletes it along with the dialog.
  theComboBox = new QComboBox(this);
  // Leaves 36 pixels of the dialog's width free.
  theComboBox->resize(width() - 36, 20);
  theComboBox->addItems(names);
  theComboBox->setFocus();

  const bool all = attach_dialog_buttons(this, {{"IMAGEROk", [this] { accept(); }},
                                                {"IMAGERCancel", [this] { reject(); }}});
  if (!all) {
    TRACE(SIMUL, "ImagerDialog: Missing one of the sdbuttons in Barcode scaner dialog.");
    showError(QStringLiteral("ImagerDialog: Missing one of the sdbuttons in Barcode scanerdialog."));
    // A layout without the dialog's buttons is broken, not a normal end.
    sim_exit(-1);
  }

  place_dialog_list(this, theComboBox);
}

QString ImagerDialog::currentText() const { return theComboBox != nullptr ? theComboBox->currentText() : QString(); }
