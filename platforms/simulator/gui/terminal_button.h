// A key of the simulated terminal's keypad: a press (mouse or shortcut)
// hands its platform key code to the simulated keyboard, once.
#pragma once

#include <QObject>

#include <optional>
#include <string>

#include "platforms/simulator/gui/skinned_button.h"

struct term_keypb;
class TerminalButtonHandler;

class TerminalButton : public SkinnedButton {
  Q_OBJECT

 public:
  TerminalButton(QWidget* parent, term_keypb* buttonInfo);
  ~TerminalButton() override;

 private:
  TerminalButtonHandler* kh_;
};

class TerminalButtonHandler : public QObject {
  Q_OBJECT

 public:
  // channel: the display and keyboard channel the key goes to.
  TerminalButtonHandler(int channel, int key, TerminalButton* pb);

 public slots:
  void key_clicked();
  void key_pressed();
  void key_released();

 private:
  int key_;
  int channel_;
  TerminalButton* pb_;
};

// The layout's text, or an empty one.
QString layout_string(const std::optional<std::string>& text);
