// The magnetic card dialogs: the user swipes one of the simulated cards into
// the armed read, adds cards or deletes them (the card file follows).
#pragma once

#include <QObject>

class QComboBox;
class QLineEdit;
class SkinnedDialog;

class MagHandler : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 public slots:
  // Runs the "Magnetic stripe card" dialog until a swipe or a cancel.
  void swipe();
  void swipe_commit();
  void card_delete();
  // Runs the "Add card" dialog over it.
  void card_add();
  void card_cancel();
  void card_add_ok();
  void card_add_cancel();

 private:
  SkinnedDialog* dialog = nullptr;
  SkinnedDialog* d = nullptr;
  QComboBox* list = nullptr;
  QLineEdit* name = nullptr;
  QLineEdit* track1 = nullptr;
  QLineEdit* track2 = nullptr;
  QLineEdit* track3 = nullptr;
};
