/*
 * Gives a label or push button the look of a skin image: the file is checked, loaded with a mask
 * and put on the widget, whose size and outline are then fixed.
 */
#include <QBitmap>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "platforms/simulator/gui/skin_image.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "utils/tracelog/tracelog.h"

namespace {

bool skin_exists(const char* who, const char* icon) {
  if (icon != nullptr && QFileInfo::exists(QString::fromLocal8Bit(icon))) return true;
  TRACE(SIMUL, "%s: No skin %s", who, icon != nullptr ? icon : "");
  return false;
}

QPixmap skin_pixmap(const char* icon) { return masked_skin(QString::fromLocal8Bit(icon)); }

void fit_and_shape(QWidget* widget, const QPixmap& pixmap, int w, int h) {
  // Only two zeros ask for the image's own size; w = 0 with h = 40 fixes a width of 0.
  if (w == 0 && h == 0)
    widget->setFixedSize(pixmap.size());
  else
    widget->setFixedSize(w, h);
  const QBitmap mask = pixmap.mask();
  if (!mask.isNull()) widget->setMask(mask);
}

}  // namespace

int QWidgetShaper(QLabel* label, int w, int h, const char* icon) {
  if (!skin_exists("QWidgetShaper", icon)) return 0;
  const QPixmap pixmap = skin_pixmap(icon);
  // A result of 1 says that the file exists, not that it could be decoded or that a widget was
  // shaped.
  if (label == nullptr) return 1;
  label->setPixmap(pixmap);
  fit_and_shape(label, pixmap, w, h);
  return 1;
}

int QPushButtonShaper(QPushButton* sw, int w, int h, const char* icon) {
  if (!skin_exists("QPushButtonShaper", icon)) return 0;
  const QPixmap pixmap = skin_pixmap(icon);
  if (sw == nullptr) return 1;
  sw->setIcon(QIcon(pixmap));
  fit_and_shape(sw, pixmap, w, h);
  return 1;
}
