/*
 * Converts a QString path to local 8-bit for qt_rmdir().
 */
#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/gui/window_helpers.h"

bool QT_rmdir(const QString& pDirName, bool bRecursive) {
  return qt_rmdir(pDirName.toLocal8Bit().constData(), bRecursive);
}
