/*
 * Builds a function button from its layout entry and routes its signals through a handler object
 * that can show or hide the entry's trigger widget. The button keeps a pointer to the entry, not a
 * copy, so the entry must outlive it. The trigger widget is looked up afresh on each signal; while
 * it is null a press changes nothing here, and the action is left to whatever the creator
 * connected.
 */
#include "platforms/simulator/gui/terminal_function_button.h"

#include "platforms/simulator/gui/skin_image.h"
#include "platforms/simulator/gui/terminal_button.h"
#include "platforms/simulator/simulation/eterm_layout.h"

TerminalFunctionButton::TerminalFunctionButton(QWidget* parent, term_button* buttonInfo, bool noSkin)
    : SkinnedButton(parent, QRect(buttonInfo->off_x, buttonInfo->off_y, buttonInfo->sx, buttonInfo->sy),
                    layout_string(buttonInfo->kpb_icon), layout_string(buttonInfo->kpb_icon_down),
                    layout_string(buttonInfo->color), layout_string(buttonInfo->texton),
                    layout_string(buttonInfo->accel), QString(), noSkin, true),
      theButtonInfo(buttonInfo),
      kh_(new TerminalFunctionButtonHandler(this)) {
  if (theButtonInfo->trigwidget != nullptr)
    connect(this, &QAbstractButton::clicked, kh_, &TerminalFunctionButtonHandler::key_clicked);
  connect(this, &QAbstractButton::released, kh_, &TerminalFunctionButtonHandler::key_released);
  connect(this, &QAbstractButton::pressed, kh_, &TerminalFunctionButtonHandler::key_pressed);
  flush_window_system();
}

// The handler is made without a QObject parent, so nothing else frees it.
TerminalFunctionButton::~TerminalFunctionButton() { delete kh_; }

void TerminalFunctionButton::dialogtrigger() {
  // qobject_cast gives null both for a null trigger and for an object that is no widget; the test
  // below covers both.
  auto* widget = qobject_cast<QWidget*>(static_cast<QObject*>(theButtonInfo->trigwidget));
  if (widget == nullptr) return;
  widget->setVisible(!widget->isVisible());
}

void dialogtrigger(void* pbb) {
  if (pbb != nullptr) static_cast<TerminalFunctionButton*>(pbb)->dialogtrigger();
}

TerminalFunctionButtonHandler::TerminalFunctionButtonHandler(TerminalFunctionButton* button)
    : functionButton(button) {}

void TerminalFunctionButtonHandler::key_clicked() { functionButton->dialogtrigger(); }

void TerminalFunctionButtonHandler::key_pressed() { functionButton->dialogtrigger(); }

void TerminalFunctionButtonHandler::key_released() {}
