// Signature capture: the customer signs in a box of the touch screen, the
// drawing board records the pen samples, and they are drawn into a one-bit
// image of the box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The box (screen pixels) and ink colour of the next open of the signature
// channel.
void sign_capt_set_params(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h, int color);
// Ends the capture and returns once the drawing board reported its end: 0,
// -34681 when the board or the wait failed, -34683 when the channel is not
// open.
int sign_capt_stop();
// Draws the captured samples into `buff`, a one-bit image of the box (rows
// of (w + 7) / 8 bytes, top first, most significant bit leftmost, a set bit
// black): 0, -34681 when `size` is too small or the samples cannot be read,
// -34685 without memory, -34683 when the channel is not open. Once taken the
// capture is finalised: 0 at once until the channel is opened again.
int sign_capt_retrieve(std::uint8_t* buff, int size);

// How the board's samples map onto the image.
struct SignGeometry {
  int x;  // the box on the screen
  int y;
  int w;
  int h;
  int display_w;  // screen pixels
  int display_h;
  int touch_w;  // touch-screen units
  int touch_h;
};

// Bytes of the one-bit image of a w x h box.
std::size_t sign_image_size(int w, int h);

// Draws 4-byte raw samples (a trailing partial sample is ignored) into
// `image`, sign_image_size(g.w, g.h) bytes: pen-down points with lines
// between them, clipped to the box. 0, or -34681 for a geometry without a
// touch resolution.
int sign_samples_draw(std::span<const std::uint8_t> samples, const SignGeometry& g, std::span<std::uint8_t> image);
