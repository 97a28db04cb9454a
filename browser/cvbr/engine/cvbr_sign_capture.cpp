/*
 * Runs the capture for one signature box: opening swaps the touch bit of the wait mask for the
 * signature bit, storing stops the capture and writes header and image to the box's variable, and
 * closing swaps the bits back. The mask in cvbr_context is the state these steps share. Storing
 * neither closes the channel nor touches the mask, so a close has to follow it, whether it
 * succeeded or not.
 */
#include "browser/cvbr/engine/cvbr_sign_capture.h"

#include <algorithm>
#include <new>
#include <vector>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/rnm/rnm_focus.h"
#include "browser/rnm/sign_header.h"
#include "peripherals/peripheral/peripheral.h"
#include "platforms/terminal/async/sign_capt.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/terminfo/terminal_caps.h"
#include "varlib/varlib.h"

namespace {

async_per_obj* sign_channel() { return GetAsyncPerObjByMask(ASYNC_SIGNATURE); }

}  // namespace

int cvbr_sign_capture_open(const rnm_input& in) {
  // The touch screen's request on the display channel would hold the board.
  (void)peripheral_cancel(ASYNC_TOUCHSCREEN);
  sign_capt_set_params(in.x, in.y, in.w, in.h, COLOR_BLACK);
  async_per_obj* ch = sign_channel();
  // Closing first lets the open start afresh even when an earlier capture left the channel open.
  ch->close(ch);
  if (const int rc = ch->open(ch); rc < 0) return rc;
  ch->need_req = 1;
  // A failed open returns before this line, so the mask then still asks for touch and not for
  // signatures.
  cvbr_context.per_mask = (cvbr_context.per_mask & ~CVBR_PER_TOUCH) | static_cast<int>(ASYNC_SIGNATURE);
  return 0;
}

int cvbr_sign_capture_store(const rnm_input& in) {
  if (const int rc = sign_capt_stop(); rc < 0) return rc;
  const std::size_t image = sign_image_size(in.w, in.h);
  // The length of an opaque value is a 16-bit field, so header and image together may take at most
  // 65535 bytes.
  if (image == 0 || zuk::rnm::kSignHeader + image > 0xFFFF) return ASYNC_ERR;
  std::vector<std::uint8_t> value;
  try {
    value.assign(zuk::rnm::kSignHeader + image, 0);
  } catch (const std::bad_alloc&) {
    return ASYNC_ERR_MEMORY;
  }
  const auto head = zuk::rnm::sign_header(static_cast<std::uint16_t>(in.w), static_cast<std::uint16_t>(in.h));
  std::copy(head.begin(), head.end(), value.begin());
  if (const int rc = sign_capt_retrieve(value.data() + zuk::rnm::kSignHeader, static_cast<int>(image)); rc < 0) return rc;
  // A box left blank holds no signature: the variable gets no value, not a
  // blank image, so that the page can tell and ask again.
  const bool signed_ = std::any_of(value.begin() + zuk::rnm::kSignHeader, value.end(),
                                   [](std::uint8_t b) { return b != 0; });
  const tml_opaque opaque{static_cast<std::uint16_t>(value.size()), value.data()};
  const int rc = VarlibWrite(in.scope, in.varname.c_str(), signed_ ? &opaque : nullptr);
  return rc < 0 ? rc : 0;
}

void cvbr_sign_capture_close() {
  async_per_obj* ch = sign_channel();
  ch->close(ch);
  ch->need_req = 1;
  // Without the signature bit no capture was opened, or it was already closed; the touch bit is
  // then left as it is.
  if ((cvbr_context.per_mask & static_cast<int>(ASYNC_SIGNATURE)) == 0) return;
  cvbr_context.per_mask &= ~static_cast<int>(ASYNC_SIGNATURE);
  if (terminal_has_touchscreen() != 0) cvbr_context.per_mask |= CVBR_PER_TOUCH;
}
