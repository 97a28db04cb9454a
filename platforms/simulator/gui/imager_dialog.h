// The dialog "Barcode scanner": the names of the barcodes that can be
// scanned in a drop-down list, with the layout's buttons to scan the chosen
// one ("IMAGEROk") or cancel ("IMAGERCancel").
#pragma once

#include <QList>
#include <QString>

#include "platforms/simulator/gui/skinned_dialog.h"

class QComboBox;

class ImagerDialog : public SkinnedDialog {
  Q_OBJECT

 public:
  // Over the terminal window; a layout without the two buttons ends the
  // simulator after the report.
  explicit ImagerDialog(const QList<QString>& names);

  // The chosen name; a null string without a list.
  QString currentText() const;

 private:
  QComboBox* theComboBox = nullptr;
};
