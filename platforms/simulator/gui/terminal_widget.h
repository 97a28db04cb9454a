// The simulator's main window: the terminal's body, on which the window
// construction places the display, the keypad and the function buttons. It
// reopens where the user left it; closing it ends the simulator.
#pragma once

#include <QDomElement>

#include "platforms/simulator/gui/skinned_widget.h"
#include "platforms/simulator/gui/widget_settings.h"

class TerminalWidget : public SkinnedWidget, public WidgetSettings {
  Q_OBJECT

 public:
  // settings: the window's element of the settings document.
  explicit TerminalWidget(QDomElement settings);

 protected:
  // Saves the settings, ends the browser and the process with 0.
  void closeEvent(QCloseEvent* e) override;
};
