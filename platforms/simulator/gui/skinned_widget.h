// A stand-alone simulator window drawn from its skin image and cut to the
// image's shape in skinned mode, a framed window otherwise; either can be
// dragged by its surface with any mouse button.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

class SkinnedWidget : public QWidget {
  Q_OBJECT

 public:
  // name: "Terminal", "Printer" (placed and skinned from the layout) or an
  // image file name.
  SkinnedWidget(QWidget* parent, const QString& name);

  // Loads the window's skin; false (traced, error box shown) when the file
  // does not exist.
  bool initSkin(const QString& pixmapFileName);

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

// Gives window the skin of pixmapFileName (into pixmap): its size, its shape
// and a background it paints itself. False, with the report, for a missing
// file.
bool load_window_skin(QWidget* window, const QString& pixmapFileName, QPixmap& pixmap);
