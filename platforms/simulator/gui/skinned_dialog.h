// A device dialog built from its entry of the layout (found by title):
// skinned and frameless in skinned mode, framed otherwise; dragged by its
// surface; placed by its saved position (moved beside the terminal and
// printer windows where that would cover them) or centred over its parent.
#pragma once

#include <QDialog>
#include <QDomElement>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include "platforms/simulator/gui/widget_settings.h"

class SkinnedDialog : public QDialog, public WidgetSettings {
  Q_OBJECT

 public:
  // A title the layout does not have ends the simulator after the report.
  SkinnedDialog(QWidget* parent, const QString& name);

  bool initSkin(const QString& pixmapFileName);

  // Attaches a settings element (a null one keeps the present one) and
  // places the dialog; with an element, never over the terminal or printer
  // window nor off the desktop where a place beside them is free.
  void setSettings(const QDomElement& settings);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  QPixmap backgroundPixmap;
  bool theMoving = false;
  QPoint theMousePressPos;
};
