#include "platforms/simulator/gui/terminal_button.h"

#include "platforms/simulator/gui/key_press_time.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"

namespace {

// Keys go to the merchant's channel: main screen and keyboard.
constexpr int kMerchantChannel = 0;

}  // namespace

QString layout_string(const std::optional<std::string>& text) {
  return text.has_value() ? QString::fromLatin1(text->c_str()) : QString();
}

TerminalButton::TerminalButton(QWidget* parent, term_keypb* buttonInfo)
    : SkinnedButton(parent, QRect(buttonInfo->off_x, buttonInfo->off_y, buttonInfo->sx, buttonInfo->sy),
                    layout_string(buttonInfo->kpb_icon), layout_string(buttonInfo->kpb_icon_down),
                    layout_string(buttonInfo->color), layout_string(buttonInfo->texton),
                    layout_string(buttonInfo->accel), layout_string(buttonInfo->accel2), false, false),
      kh_(new TerminalButtonHandler(kMerchantChannel, buttonInfo->hmi_code, this)) {
  // The key goes when the button goes down: one key a press, however long
  // it is held. A click is not connected, or a press would count twice.
  connect(this, &QAbstractButton::pressed, kh_, &TerminalButtonHandler::key_pressed);
  connect(this, &QAbstractButton::released, kh_, &TerminalButtonHandler::key_released);
}

TerminalButton::~TerminalButton() { delete kh_; }

TerminalButtonHandler::TerminalButtonHandler(int channel, int key, TerminalButton* pb)
    : key_(key), channel_(channel), pb_(pb) {}

void TerminalButtonHandler::key_clicked() { sim_key_pressed(channel_, key_, key_press_time()); }

void TerminalButtonHandler::key_pressed() { sim_key_pressed(channel_, key_, key_press_time()); }

void TerminalButtonHandler::key_released() {}
