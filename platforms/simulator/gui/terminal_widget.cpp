/*
 * Places the main window from its settings element and runs the shutdown when it closes. Closing
 * saves and destroys the settings before the process ends, and clears psettings so that code
 * testing it does not reach the deleted object.
 */
#include "platforms/simulator/gui/terminal_widget.h"

#include <QCloseEvent>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/gui/skin_image.h"
#include "platforms/simulator/gui/terminal_settings.h"
#include "platforms/simulator/simulation/eterm_layout.h"

namespace {

constexpr int kDefaultX = 200;
constexpr int kDefaultY = 50;

}  // namespace

TerminalWidget::TerminalWidget(QDomElement settings)
    : SkinnedWidget(nullptr, QStringLiteral("Terminal")), WidgetSettings(nullptr, this) {
  setObjectName(QStringLiteral("Terminal"));
  setWindowTitle(QStringLiteral("CV terminal simulator"));
  m_settings = settings;
  layout_off_x = etl.sim_body.off_x;
  layout_off_y = etl.sim_body.off_y;
  default_off_x = kDefaultX;
  default_off_y = kDefaultY;
  // Needs the element and offsets set above. With no saved x and a layout offset of 0, x starts
  // from 200.
  move(GetSavedX(), GetSavedY());
  flush_window_system();
  if (psettings != nullptr) psettings->AddToSaveCollection(this);
}

void TerminalWidget::closeEvent(QCloseEvent* e) {
  SaveWindowSettings();
  // Its destructor saves every registered window and writes the file.
  delete psettings;
  psettings = nullptr;
  SkinnedWidget::closeEvent(e);
  sim_exit(0);
}
