#include "platforms/simulator/gui/mag_handler.h"

// The dialog comes with the device's windows; until then the button does nothing.
void MagHandler::swipe() {}
