// Shows the inter-application messages the terminal sends.
#pragma once

#include <QObject>

class AmgGui : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
};
