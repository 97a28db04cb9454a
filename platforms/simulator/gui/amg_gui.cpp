#include "platforms/simulator/gui/amg_gui.h"

// The message monitor comes with the message simulation; until then the
// object only stands for it.
