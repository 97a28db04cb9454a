// Answers a modal window the code under test is about to run: polls until
// the application's active modal widget is of the wanted kind, then acts on
// it from inside its own event loop.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Returns the polling timer, which deletes itself once it has acted; a test
// whose modal never came deletes it.
template <typename Modal>
QTimer* when_modal(std::function<void(Modal*)> act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* modal = qobject_cast<Modal*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(modal);
    }
  });
  timer->start(5);
  return timer;
}

// The text button of that label on a dialog, or null.
inline QAbstractButton* button_labelled(QWidget* dialog, const QString& label) {
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
    if (button->text() == label) return button;
  return nullptr;
}
