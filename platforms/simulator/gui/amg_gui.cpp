/*
 * Puts the sent text and a look at the next queued answer, which stays queued, into one box;
 * amgHandler must exist before an AmgGui is constructed, or nothing is connected.
 */
#include "platforms/simulator/gui/amg_gui.h"

#include <QMessageBox>

#include "platforms/simulator/gui/amg_handler.h"

AmgGui::AmgGui(QObject* parent) : QObject(parent) {
  if (amgHandler != nullptr) connect(amgHandler, &AmgHandler::showSendData, this, &AmgGui::showSendData);
}

void AmgGui::showSendData(const QString& text) {
  const QString shown = text + QStringLiteral("-------------------\n") +
                        (amgHandler != nullptr ? amgHandler->showReceivedMessage() : QString());
  QMessageBox::information(nullptr, QStringLiteral("amgSend"), shown, QMessageBox::Ok);
}
