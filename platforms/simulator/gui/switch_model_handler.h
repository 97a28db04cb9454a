// Switches the simulated terminal model, or resets the simulated terminal,
// and restarts the simulator.
#pragma once

#include <QObject>

class QComboBox;
class SkinnedDialog;

class SwitchModelHandler : public QObject {
  Q_OBJECT

 public:
  // Records the program's path for the restart.
  explicit SwitchModelHandler(QObject* parent = nullptr);

 public slots:
  // The modal "Switch simulator model" dialog with the models on offer.
  void switchSim();
  // After confirmation: the settings written, the simulator restarted.
  void resetSim();
  // The chosen model: nothing for the running one; else, after
  // confirmation, written to the settings and the simulator restarted.
  void switchmodel_ok();
  void switchmodel_cancel();

 private:
  SkinnedDialog* dialog = nullptr;
  QComboBox* list = nullptr;
};
