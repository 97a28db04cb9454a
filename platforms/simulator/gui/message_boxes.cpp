#include <QApplication>
#include <QMessageBox>
#include <QObject>

#include "platforms/simulator/gui/window_helpers.h"
#include "utils/tracelog/tracelog.h"

namespace {

// A run nobody watches (ZUK_SIM_UNATTENDED set, as the tests of the program
// do) cannot answer a modal box; its text goes to the trace as if answered.
bool widgets_available() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
         qEnvironmentVariableIsEmpty("ZUK_SIM_UNATTENDED");
}

void trace_box(const QString& title, const QString& message) {
  TRACE(SIMUL, "%s: %s", title.toLocal8Bit().constData(), message.toLocal8Bit().constData());
}

}  // namespace

void showError(const QString& message) {
  const QString title = QObject::tr("ZUK Simulator: error");
  if (!widgets_available()) return trace_box(title, message);
  QMessageBox::critical(nullptr, title, message, QMessageBox::Ok);
}

void showWarning(const QString& message) {
  const QString title = QObject::tr("ZUK Simulator: warning");
  if (!widgets_available()) return trace_box(title, message);
  QMessageBox::warning(nullptr, title, message, QMessageBox::Ok);
}

namespace {

QString file_error_text(const QString& file, const QString& reason) {
  // A reader that stopped without saying why still names the file.
  const QString why = reason.isEmpty() ? QObject::tr("its content is refused") : reason;
  return QObject::tr("The file %1 cannot be used: %2\nCorrect it, or remove it for the default.").arg(file, why);
}

}  // namespace

void showFileError(const QString& file, const QString& reason) { showError(file_error_text(file, reason)); }

void showFileError(const QString& headline, const QString& file, const QString& reason) {
  showError(headline + QLatin1Char('\n') + file_error_text(file, reason));
}
