// The keypad area of the terminal window: the keypad's skin (or the plain
// keypad colour) with one key button per key of the layout.
#pragma once

#include <QLabel>

class TerminalKeyboardWidget : public QLabel {
  Q_OBJECT

 public:
  // The height the window construction keeps below the display.
  static constexpr int height = 274;

  explicit TerminalKeyboardWidget(QWidget* parent);
};
