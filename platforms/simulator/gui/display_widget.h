// The area of the terminal window that shows one simulated screen.
#pragma once

#include <QWidget>

class DisplayWidget : public QWidget {
 public:
  using QWidget::QWidget;

  // Shows the screen's current display memory.
  void drawCanvas();
};
