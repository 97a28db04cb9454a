// Opens the magnetic card dialog, from which the user swipes a card.
#pragma once

#include <QObject>

class MagHandler : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 public slots:
  void swipe();
};
