/*
 * Switches an X connection to detectable auto-repeat through Xkb.
 */
#include "platforms/simulator/gui/x11_auto_repeat.h"

#include <X11/XKBlib.h>

bool x11_repeat_by_presses(void* display) {
  if (display == nullptr) return false;
  Bool supported = False;
  // supported reports whether the server can.
  return XkbSetDetectableAutoRepeat(static_cast<Display*>(display), True, &supported) == True && supported == True;
}
