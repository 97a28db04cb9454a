// The chip-card dialogs: "ICC card reader", where the user picks one of the
// simulated cards and inserts it, and "ICC card eject", which stays up
// while the card is in and takes it out.
#pragma once

#include <QObject>

class QComboBox;
class SkinnedDialog;

class EmvHandler : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~EmvHandler() override;

 public slots:
  // Opens the reader dialog, unless a card is in.
  void insert();
  void remove_card();
  void insert_commit();
  void insert_cancel();

 private:
  void close_reader();

  SkinnedDialog* dialog = nullptr;    // the reader dialog while it is open
  SkinnedDialog* ejdialog = nullptr;  // made at the first insertion, kept
  QComboBox* list = nullptr;          // the reader dialog's cards
};
