/*
 * Reads the layout's skin flag, gives skin images a mask and syncs with the window system.
 */
#include "platforms/simulator/gui/skin_image.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>

#include "platforms/simulator/simulation/eterm_layout.h"

bool skinned_mode() { return etl.skinflag != 0; }

QPixmap masked_skin(const QString& file) {
  QPixmap pixmap(file);
  if (pixmap.isNull() || !pixmap.mask().isNull()) return pixmap;
  if (pixmap.hasAlphaChannel())
    pixmap.setMask(QBitmap::fromImage(pixmap.toImage().createAlphaMask()));
  else
    pixmap.setMask(QBitmap::fromImage(pixmap.toImage().createHeuristicMask(true)));
  return pixmap;
}

void flush_window_system() {
  // The cast gives null for a missing or non-GUI application object, and then there is nothing to
  // sync.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) QGuiApplication::sync();
}
