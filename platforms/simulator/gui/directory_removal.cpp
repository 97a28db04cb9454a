#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platforms/simulator/gui/sim_glue.h"
#include "platforms/simulator/gui/window_helpers.h"

namespace {

bool remove_file(const QFileInfo& entry) {
  // A read-only file is protected: it stops the removal as it would on the
  // terminal's original host, rather than going silently.
  if (!entry.isSymLink() && !(entry.permissions() & QFileDevice::WriteOwner)) return false;
  return QFile::remove(entry.absoluteFilePath());
}

}  // namespace

bool QT_rmdir(const QString& pDirName, bool bRecursive) {
  if (!bRecursive) return QDir().rmdir(pDirName);

  const QDir dir(pDirName);
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Unsorted);
  for (const QFileInfo& entry : entries) {
    if (entry.isSymLink()) {
      // A link is removed itself and never followed: what it points to
      // lies outside the tree.
      if (!QFile::remove(entry.absoluteFilePath())) return false;
    } else if (entry.isFile()) {
      if (!remove_file(entry)) return false;
    } else if (entry.isDir()) {
      if (entry.fileName() == QLatin1String(".") || entry.fileName() == QLatin1String("..")) continue;
      if (!QT_rmdir(entry.absoluteFilePath(), true)) return false;
    }
  }
  return QDir().rmdir(pDirName);
}

bool qt_rmdir(const char* pDirName, bool bRecursive) {
  if (pDirName == nullptr) return false;
  return QT_rmdir(QString::fromLocal8Bit(pDirName), bRecursive);
}
