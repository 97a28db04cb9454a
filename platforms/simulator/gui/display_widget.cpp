#include "platforms/simulator/gui/display_widget.h"

void DisplayWidget::drawCanvas() {}
