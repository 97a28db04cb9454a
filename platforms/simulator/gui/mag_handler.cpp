/*
 * Runs two modal dialogs: swipe() lists the reader's cards, and its add button opens card_add()
 * for a new one. Each dialog is built afresh, blocks in exec(), and is then deleted and its member
 * pointers nulled. The button callbacks use those pointers, so they may run only while their
 * dialog exists. They act on the reader's card list, and the drop-down is updated separately to
 * match.
 */
#include "platforms/simulator/gui/mag_handler.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <array>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/gui/plain_palette.h"
#include "platforms/simulator/gui/sdbuttons.h"
#include "platforms/simulator/gui/skin_image.h"
#include "platforms/simulator/gui/skinned_dialog.h"
#include "platforms/simulator/gui/terminal_widget.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "platforms/simulator/simulation/mag_reader.h"
#include "utils/tracelog/tracelog.h"

namespace {

constexpr int kFieldHeight = 20;
constexpr int kTrackWidth = 700;
constexpr int kNameWidth = 100;
constexpr int kLabelWidth = 75;
// A missing dialog button is a broken layout: the simulator stops with an
// error, not as after a normal end.
constexpr int kBrokenLayout = -1;

// sim_exit() ends in std::exit(), so callers go on only when all their buttons were found.
[[noreturn]] void missing_buttons(const char* trace, const char* box) {
  TRACE(SIMUL, "%s", trace);
  showError(QString::fromLatin1(box));
  sim_exit(kBrokenLayout);
}

// The result is a temporary: its constData() may be passed straight into a call but not kept
// beyond that statement.
QByteArray field_utf8(const QLineEdit* field) { return field->text().toUtf8(); }

}  // namespace

void MagHandler::swipe() {
  delete dialog;
  dialog = new SkinnedDialog(pTermWidget, QStringLiteral("Magnetic stripe card"));
  dialog->setModal(true);
  list = new QComboBox(dialog);
  list->resize(dialog->width() - 36, kFieldHeight);
  // Inserting at 0 reverses the reader's order: cards A, B, C are listed as C, B, A, and C is
  // preselected.
  for (const char* card = mag_card_first(); card != nullptr; card = mag_card_next())
    list->insertItem(0, QString::fromUtf8(card));
  list->setCurrentIndex(0);
  list->setFocus();
  if (!attach_dialog_buttons(dialog, {
                                         {"MAGSwipe", [this] { swipe_commit(); }},
                                         {"MAGAdd", [this] { card_add(); }},
                                         {"MAGDelete", [this] { card_delete(); }},
                                         {"MAGCancel", [this] { card_cancel(); }},
                                     }))
    missing_buttons("MagHandler: Missing one of the sdbuttons in Mag Stripe Card.",
                    "MagHandler: Missing one of the sdbuttons in Mag Stripe Card");
  place_dialog_list(dialog, list);
  // The result is not needed, because the callbacks have done their work by the time exec()
  // returns.
  dialog->exec();
  delete dialog;
  dialog = nullptr;
  list = nullptr;
}

void MagHandler::swipe_commit() {
  // With no card to swipe the dialog stays open.
  if (list->currentText().isEmpty()) return;
  mag_card_swipe(list->currentText().toUtf8().constData());
  dialog->done(0);
}

void MagHandler::card_delete() {
  if (list->count() == 0) return;
  // The card is found by the text shown, so this must come before removeItem() changes the current
  // entry.
  mag_card_del(list->currentText().toUtf8().constData());
  list->removeItem(list->currentIndex());
  if (list->count() > 0) list->setCurrentIndex(0);
}

void MagHandler::card_cancel() { dialog->done(0); }

void MagHandler::card_add() {
  delete d;
  d = new SkinnedDialog(pTermWidget, QStringLiteral("Add card"));
  d->setModal(true);
  struct Row {
    // A reference to the member pointer: assigning rows[i].field sets track1, track2, track3 or
    // name itself, which card_add_ok() reads later. A plain pointer would leave the members null.
    QLineEdit*& field;
    int width;
    const char* label;
  };
  const std::array<Row, 4> rows{{
      {track1, kTrackWidth, "ISO track1"},
      {track2, kTrackWidth, "ISO track2"},
      {track3, kTrackWidth, "ISO track3"},
      {name, kNameWidth, "Name"},
  }};
  std::array<QLabel*, 4> labels{};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].field = new QLineEdit(d);
    rows[i].field->resize(rows[i].width, kFieldHeight);
    labels[i] = new QLabel(QString::fromLatin1(rows[i].label), d);
    labels[i]->resize(kLabelWidth, kFieldHeight);
  }
  if (!attach_dialog_buttons(d, {
                                    {"MAGADDOk", [this] { card_add_ok(); }},
                                    {"MAGADDCancel", [this] { card_add_cancel(); }},
                                }))
    missing_buttons("MagHandler: No one of the sdbuttons in Add Card", "MagHandler: No one of the sdbuttons in Add Card");

  const bool skinned = skinned_mode();
  const int field_x = skinned ? 97 : 85;
  const int label_x = skinned ? 20 : 15;
  const int first_y = skinned ? 64 : 20;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows are 40 pixels apart: 64, 104, 144 and 184 with a skin, 20, 60, 100 and 140 without.
    const int y = first_y + 40 * static_cast<int>(i);
    rows[i].field->move(field_x, y);
    labels[i]->move(label_x, y);
    if (skinned)
      set_skin_label_colour(labels[i]);
    else
      set_plain_colour(labels[i], *box_bg);
  }
  if (!skinned) set_plain_colour(d, *box_bg);

  // Only card_add_ok() ends the dialog with 1. The name must be read before d is deleted, since
  // the field is its child; the new card goes to the end of the list.
  if (d->exec() != 0 && list != nullptr) list->addItem(name->text());
  delete d;
  d = nullptr;
  // The fields were destroyed with d, so their pointers are cleared too.
  name = track1 = track2 = track3 = nullptr;
}

// When the reader refuses the card, the dialog stays open with its texts, so that the user can
// correct them.
void MagHandler::card_add_ok() {
  if (mag_card_add(field_utf8(name).constData(), field_utf8(track1).constData(), field_utf8(track2).constData(),
                   field_utf8(track3).constData(), 1) == 0) {
    d->done(1);
    return;
  }
  QMessageBox box;
  box.setText(QStringLiteral("Failed to add: inconsistent data or existing card"));
  box.move(330, 350);
  box.exec();
}

// Makes exec() return 0, so card_add() leaves the list unchanged.
void MagHandler::card_add_cancel() { d->done(0); }
