// The window that shows the simulated printer's paper roll, beside the
// terminal; two function buttons clear the paper and copy it to the
// clipboard, and the check action "Paper loaded" of its context menu takes
// the paper out of the simulated printer and puts it back. Its width, line
// limit and paper are kept in the settings document.
#pragma once

#include <QDomElement>

#include "platforms/simulator/gui/skinned_widget.h"
#include "platforms/simulator/gui/widget_settings.h"

class QAction;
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

  // The paper of the settings ("paperLoaded"): out only for "false".
  bool GetSavedPaperLoaded() const;

  // Writes the position, the width, the line limit and the paper into the
  // element.
  void SaveWindowSettings() override;

  // The context menu's check action "Paper loaded".
  QAction* paperAction() const { return paperLoadedAction; }

 public slots:
  void clearContentPrinterWidget();
  void clipContentPrinterWidget();
  // Puts the paper into the simulated printer (true) or takes it out: the
  // simulation's print requests then answer "out of paper", and the paper
  // shows it.
  void setPaperLoaded(bool loaded);

 private:
  PrinterScrollArea* psv = nullptr;
  QAction* paperLoadedAction = nullptr;
  // Only with the built-in layout; a layout file places the paper itself.
  QVBoxLayout* vlayout = nullptr;
  QHBoxLayout* hlayout = nullptr;
};
