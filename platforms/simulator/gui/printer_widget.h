// The window that shows the simulated printer's paper roll.
#pragma once

#include <QWidget>

class PrinterWidget : public QWidget {
 public:
  using QWidget::QWidget;

  // Appends one 48-byte raster line (384 dots, most significant bit first).
  void printLine(unsigned char* line);
};
