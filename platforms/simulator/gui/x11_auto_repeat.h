// The X server's way of repeating a held key, for one client connection.
#pragma once

// Asks the X server to repeat a key held down by presses alone, with one
// release when it is let go (its "detectable" auto-repeat), on the Xlib
// connection `display`: whether it does so from now on.
bool x11_repeat_by_presses(void* display);
