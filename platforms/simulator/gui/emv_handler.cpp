#include "platforms/simulator/gui/emv_handler.h"

// The dialog comes with the device's windows; until then the button does nothing.
void EmvHandler::insert() {}
