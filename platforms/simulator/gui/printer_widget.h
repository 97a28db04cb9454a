// The window that shows the simulated printer's paper roll, beside the
// terminal; two function buttons clear the paper and copy it to the
// clipboard. Its width and line limit are kept in the settings document.
#pragma once

#include <QDomElement>

#include "platforms/simulator/gui/skinned_widget.h"
#include "platforms/simulator/gui/widget_settings.h"

class QHBoxLayout;
class QVBoxLayout;
class PrinterScrollArea;
class TerminalWidget;

class PrinterWidget : public SkinnedWidget, public WidgetSettings {
  Q_OBJECT

 public:
  // dotWidth: the paper's width in dots; settings: the window's element of
  // the settings document.
  PrinterWidget(TerminalWidget* parent, int dotWidth, QDomElement settings);

  // Appends one 48-byte raster line (384 dots, most significant bit first).
  void printLine(unsigned char* line);

  // Puts a function button into the window's button row (built-in layout).
  void addButtonToPanel(QWidget* button);

  // The line limit of the settings ("maxPrinterLines"); 0, unlimited, when
  // absent or not a number.
  int getMaxPrinterLines();

  // The window width of the settings ("width", 409 when absent).
  int GetSavedWidth() const;

  // Writes the position, the width and the line limit into the element.
  void SaveWindowSettings() override;

 public slots:
  void clearContentPrinterWidget();
  void clipContentPrinterWidget();

 private:
  PrinterScrollArea* psv = nullptr;
  // Only with the built-in layout; a layout file places the paper itself.
  QVBoxLayout* vlayout = nullptr;
  QHBoxLayout* hlayout = nullptr;
};
