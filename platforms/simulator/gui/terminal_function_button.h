// A simulator control on the terminal body, the printer window or a device
// dialog. It does nothing by itself: its creator connects clicked() to what
// it stands for.
#pragma once

#include <QObject>

#include "platforms/simulator/gui/skinned_button.h"

struct term_button;
class TerminalFunctionButtonHandler;

class TerminalFunctionButton : public SkinnedButton {
  Q_OBJECT

 public:
  // noSkin: a plain text button even in skinned mode (the dialogs' buttons).
  TerminalFunctionButton(QWidget* parent, term_button* buttonInfo, bool noSkin);
  ~TerminalFunctionButton() override;

  // Shows the layout entry's trigger widget when hidden, hides it when
  // shown; nothing without one.
  void dialogtrigger();

 private:
  term_button* theButtonInfo;
  TerminalFunctionButtonHandler* kh_;
};

class TerminalFunctionButtonHandler : public QObject {
  Q_OBJECT

 public:
  explicit TerminalFunctionButtonHandler(TerminalFunctionButton* functionButton);

 public slots:
  void key_clicked();
  void key_pressed();
  void key_released();

 private:
  TerminalFunctionButton* functionButton;
};

// dialogtrigger of the function button pbb.
void dialogtrigger(void* pbb);
