// The signature channel behind a focused signature box: opened on the box's
// rectangle, it takes the touch screen's place in the engine's wait (both
// read the display channel), and its image is stored in the box's opaque
// variable.
#pragma once

struct rnm_input;

// 0 or the channel's error.
int cvbr_sign_capture_open(const rnm_input& in);
// Ends the capture and stores the one-bit image (header: version, width,
// height, depth) in the input's variable, or no value when nothing was
// drawn in the box: 0 or a negative code.
int cvbr_sign_capture_store(const rnm_input& in);
// Closes the channel and gives the wait its touch screen back.
void cvbr_sign_capture_close();
