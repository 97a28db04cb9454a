// Opens the chip-card dialog, from which the user inserts or removes a card.
#pragma once

#include <QObject>

class EmvHandler : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 public slots:
  void insert();
};
