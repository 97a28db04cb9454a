// What the skinned windows and buttons share: whether the layout brought
// skins, the skin images with their transparency masks, and flushing the
// window system's pending requests.
#pragma once

#include <QPixmap>
#include <QString>

// True when the layout came from the model's layout file.
bool skinned_mode();

// The image of file with a transparency mask when it had none: its alpha
// channel, or else the background guessed from its corners (pixels of a
// corner's colour joined to the edges). Null for an image that cannot be
// decoded.
QPixmap masked_skin(const QString& file);

// Sends what the window system has pending, once a window is set up.
void flush_window_system();
