// Opens the barcode dialog, from which the user scans a barcode.
#pragma once

#include <QObject>

class ImagerHandler : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 public slots:
  void showDialog();
};
