// The area of the terminal window that shows one simulated screen: the
// screen's pixel memory in the current mode's colours, mouse actions turned
// into touch samples, and the signature ink the drawing board sends.
#pragma once

#include <QColor>
#include <QEvent>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

class DisplayWidget : public QWidget {
  Q_OBJECT

 public:
  // extraHeight: the parent's height beyond the screen; screen: 0 main,
  // 1 customer, also the touch channel.
  DisplayWidget(QWidget* parent, int extraHeight, int screen);

  // Shows the screen's current display memory.
  void drawCanvas();

 protected:
  bool event(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void touch(QPoint pos, int press);

  QPixmap displayPixmap;
  QPoint clickPressPos;
  QPoint clickPos;
  int w = 0;
  int h = 0;
  int handle = 0;
  int gotclick = 0;
};

// One ink point, in widget pixels, drawn only inside drawingRect.
class DisplayWidgetDrawPointEvent : public QEvent {
 public:
  static constexpr QEvent::Type kType = static_cast<QEvent::Type>(1001);

  DisplayWidgetDrawPointEvent(QPoint pos, QColor color, QRect drawingRect)
      : QEvent(kType), thePos(pos), theColor(color), theDrawingRect(drawingRect) {}
  ~DisplayWidgetDrawPointEvent() override;

  QPoint pos() const { return thePos; }
  QColor color() const { return theColor; }
  QRect drawingRect() const { return theDrawingRect; }

 private:
  QPoint thePos;
  QColor theColor;
  QRect theDrawingRect;
};

// One ink line, drawn only when one of its ends lies inside drawingRect.
class DisplayWidgetDrawLineEvent : public QEvent {
 public:
  static constexpr QEvent::Type kType = static_cast<QEvent::Type>(1002);

  DisplayWidgetDrawLineEvent(QPoint oldPos, QPoint pos, QColor color, QRect drawingRect)
      : QEvent(kType), theOldPos(oldPos), thePos(pos), theColor(color), theDrawingRect(drawingRect) {}
  ~DisplayWidgetDrawLineEvent() override;

  QPoint oldPos() const { return theOldPos; }
  QPoint pos() const { return thePos; }
  QColor color() const { return theColor; }
  QRect drawingRect() const { return theDrawingRect; }

 private:
  QPoint theOldPos;
  QPoint thePos;
  QColor theColor;
  QRect theDrawingRect;
};
