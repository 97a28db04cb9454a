// Shows each inter-application message the terminal sends, with the answer
// that comes next, in a modal box; the send waits until the box is closed.
#pragma once

#include <QObject>
#include <QString>

class AmgGui : public QObject {
  Q_OBJECT

 public:
  // Listens to the message service, when it exists.
  explicit AmgGui(QObject* parent);

 public slots:
  void showSendData(const QString& text);
};
