#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QStringList>

#include "platforms/simulator/gui/window_helpers.h"
#include "utils/tracelog/tracelog.h"

namespace {

// A run nobody watches (ZUK_SIM_UNATTENDED set, as the tests of the program
// do) cannot answer a modal box; its text goes to the trace as if answered.
bool widgets_available() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
         qEnvironmentVariableIsEmpty("ZUK_SIM_UNATTENDED");
}

// A trace line holds TRACE_LINE_SIZE bytes with its time and module in
// front: a longer text goes on in further lines, cut between its own lines,
// so that the end of a box (its advice) is not lost.
void trace_box(const QString& title, const QString& message) {
  constexpr qsizetype kRoom = static_cast<qsizetype>(TRACE_LINE_SIZE) - 33;
  const QStringList lines = message.split(QLatin1Char('\n'));
  QByteArray chunk = (title + QStringLiteral(": ") + lines.front()).toLocal8Bit();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].toLocal8Bit();
    if (chunk.size() + 1 + line.size() > kRoom) {
      TRACE(SIMUL, "%s", chunk.constData());
      chunk = line;
    } else {
      chunk += '\n';
      chunk += line;
    }
  }
  TRACE(SIMUL, "%s", chunk.constData());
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
