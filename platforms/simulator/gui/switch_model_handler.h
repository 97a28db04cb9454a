// Switches the simulated terminal model, or resets the simulated terminal, and restarts the simulator.
#pragma once

#include <QObject>

class SwitchModelHandler : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 public slots:
  void switchSim();
  void resetSim();
};
