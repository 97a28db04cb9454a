#include "platforms/simulator/gui/imager_handler.h"

// The dialog comes with the device's windows; until then the button does nothing.
void ImagerHandler::showDialog() {}
