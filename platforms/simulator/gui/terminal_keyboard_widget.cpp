/*
 * Builds the keypad area from the layout record: place and size come from the keypad's entry, then
 * the skin or the plain colour is applied, then the key buttons are made. The layout must be
 * loaded before the constructor runs, and box_bg set when there is no skin, since a null one just
 * leaves the default background.
 */
#include "platforms/simulator/gui/terminal_keyboard_widget.h"

#include <QPalette>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/gui/plain_palette.h"
#include "platforms/simulator/gui/skin_image.h"
#include "platforms/simulator/gui/terminal_button.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "utils/common/container_of.h"

TerminalKeyboardWidget::TerminalKeyboardWidget(QWidget* parent) : QLabel(parent) {
  const term_keyp& keypad = etl.sim_keyp;
  move(keypad.off_x, keypad.off_y);
  setFixedSize(keypad.sx, keypad.sy);
  if (skinned_mode()) {
    const std::string icon = keypad.body_icon.value_or(std::string());
    // A keypad without its skin would be a blank window; it is a broken
    // installation, reported and ended as a missing window skin is.
    if (QWidgetShaper(this, keypad.sx, keypad.sy, icon.c_str()) == 0) {
      showError(QStringLiteral("Skin image missing: %1").arg(QString::fromLatin1(icon.c_str())));
      sim_exit(-1);
    }
  } else if (box_bg != nullptr) {
    setPalette(with_plain_colour(QPalette(), *box_bg));
    setAutoFillBackground(true);
  }
  // The list is circular and its head marks the end, so an empty list makes no keys.
  for (list_head* p = etl.sim_keypb_lh.next; p != &etl.sim_keypb_lh; p = p->next) {
    term_keypb* key = ZUK_CONTAINER_OF(p, term_keypb, joint);
    key->widget = new TerminalButton(this, key);
  }
}
