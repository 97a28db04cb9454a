// Reads the barcodes of "common/imager.xml" and, when SCAN is pressed,
// offers them in the barcode dialog and scans the chosen one into the
// simulated imager.
#pragma once

#include <QObject>
#include <QString>

#include "platforms/simulator/gui/imager_config.h"

class ImagerDialog;

class ImagerHandler : public QObject {
  Q_OBJECT

 public:
  // Reads the barcode list of the configuration directory.
  explicit ImagerHandler(QObject* parent = nullptr);
  ~ImagerHandler() override;

  bool loadConfig(const QString& path) { return load_imager_config(path, theBarcodes); }
  const BarcodeList& barcodes() const { return theBarcodes; }

 public slots:
  void showDialog();

 private:
  ImagerDialog* theImagerDialog = nullptr;
  BarcodeList theBarcodes;
};
