/*
 * Loads the barcode list at construction; showDialog() then offers its names and passes the chosen
 * barcode's three fields to imager_scan().
 */
#include "platforms/simulator/gui/imager_handler.h"

#include "platforms/simulator/gui/imager_dialog.h"
#include "platforms/simulator/gui/sim_startup.h"
#include "platforms/simulator/simulation/imager.h"

ImagerHandler::ImagerHandler(QObject* parent) : QObject(parent) {
  loadConfig(QStringLiteral("%1/%2").arg(QString::fromLatin1(confdir), QStringLiteral("imager.xml")));
}

ImagerHandler::~ImagerHandler() { delete theImagerDialog; }

void ImagerHandler::showDialog() {
  delete theImagerDialog;
  theImagerDialog = new ImagerDialog(theBarcodes.names());
  theImagerDialog->setModal(true);
  if (theImagerDialog->exec() == QDialog::Accepted) {
    // A text that matches no entry, as with an empty list, scans nothing.
    if (const Barcode* barcode = theBarcodes.find(theImagerDialog->currentText())) {
      // The named byte arrays keep the three pointers valid throughout the call.
      const QByteArray hhp_id = barcode->hhp_id.toLatin1();
      const QByteArray aim_id = barcode->aim_id.toLatin1();
      const QByteArray value = barcode->value.toLatin1();
      imager_scan(hhp_id.constData(), aim_id.constData(), value.constData());
    }
  }
  delete theImagerDialog;
  theImagerDialog = nullptr;
}
