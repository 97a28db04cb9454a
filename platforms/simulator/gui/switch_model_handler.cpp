#include "platforms/simulator/gui/switch_model_handler.h"

// The dialog comes with the device's windows; until then the button does nothing.
void SwitchModelHandler::switchSim() {}
void SwitchModelHandler::resetSim() {}
