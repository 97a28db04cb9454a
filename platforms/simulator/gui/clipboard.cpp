/*
 * Empties the system clipboard, but only while a QGuiApplication exists, because
 * QGuiApplication::clipboard() needs one.
 */
#include <QClipboard>
#include <QGuiApplication>

#include "platforms/simulator/gui/window_helpers.h"

void clearQClipboard() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
  QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}
