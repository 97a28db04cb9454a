// The window that shows the simulated printer's paper roll.
#pragma once

#include <QDomElement>
#include <QWidget>

class TerminalWidget;

class PrinterWidget : public QWidget {
  Q_OBJECT

 public:
  // dotWidth: the paper's width in dots; settings: the window's element of
  // the settings document.
  PrinterWidget(TerminalWidget* parent, int dotWidth, QDomElement settings);

  // Appends one 48-byte raster line (384 dots, most significant bit first).
  void printLine(unsigned char* line);

  // Puts a function button into the window's button row (built-in layout).
  void addButtonToPanel(QWidget* button);

 public slots:
  void clearContentPrinterWidget();
  void clipContentPrinterWidget();
};
