// A keyboard key held down types one key, as the terminal's keypad does: the
// window system's auto-repeat of a held key clicks no button.
#pragma once

class QCoreApplication;

// From now on, watches the key events that `app` delivers (once: again only
// for a new application); on X11 the server is asked to tell a held key's
// repeats from a key typed again.
void watch_held_keys(QCoreApplication* app);

// Whether the key press being delivered now repeats a key held down; read
// once per press, by the one shortcut it fires.
bool take_held_key_repeat();
