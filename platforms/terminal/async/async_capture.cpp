// The signature channel: a drawing board over a box of the touch screen, on
// the shared display channel, where the board's results arrive (so it waits
// on the display's bit). Its results are told apart by their length: 10 a
// board event, 6 a touch with coordinates, 2 a release.
#include <algorithm>
#include <array>
#include <span>
#include <memory>
#include <new>

#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/terminal/async/async_channels.h"
#include "platforms/terminal/async/sign_capt.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "utils/common/byte_order.h"

namespace {

constexpr std::uint32_t kMaxSampleBytes = 8000;
// The lengths count the bytes from offset 4 on. A board event has a 2-byte event, a 4-byte box id
// at 6 and a 4-byte size at 10, so 10; a touch has the event and two 2-byte coordinates at 6 and
// 8, so 6.
constexpr std::uint16_t kBoardResultLength = 10;
constexpr std::uint16_t kTouchResultLength = 6;

bool board_has_touchscreen() { return (terminal_info.capabilities & HW_TOUCHSCREEN) != 0; }

signcapt_priv_data& sign() { return async_glob().sign; }

int signcapt_ensure_open(async_per_obj* self) {
  if (sign().opened) return 0;
  return signcapt_open(self);
}

// Both the board's start and the touch coordinates: one answer for both.
int start_capture() {
  // Both requests are made before either answer is judged, and they must agree: RET_RUNNING from
  // one and 0 from the other is an error, although each alone would count as pending.
  const std::uint32_t ch = get_display_channel();
  const int board = hmiDrawingBoardReq(ch, sign().box_id, 0, 0, HMI_TOUCH_SOURCE_PEN_FINGER);
  const int coords = hmiTouchAutoCoordReq(ch);
  if (board != coords) return ASYNC_ERR;
  if (board == ERR_BUSY) return ASYNC_REQ_BUSY;
  if (board == 0 || board == RET_RUNNING) return ASYNC_PENDING;
  return ASYNC_ERR;
}

// A board event of this box: its end or full buffer completes the capture
// (2); its start is nothing to report (0); another box's is an error.
int board_event(std::span<const std::uint8_t> result, async_res* res) {
  // Events other than these two leave before the box id is compared, so only a foreign end or full
  // buffer is an error.
  const std::uint16_t event = zuk::le::read16(result, 4);
  if (event != HMI_TOUCH_EV_DB_END && event != HMI_TOUCH_EV_DB_OUT_OF_BUF) return 0;
  auto& s = sign();
  if (zuk::le::read32(result, 6) != s.box_id) return ASYNC_ERR;
  hmiTouchAutoCoordStop(get_display_channel());
  // Kept for sign_capt_retrieve, which sizes its sample buffer by it.
  s.capt_size = static_cast<int>(zuk::le::read32(result, 10));
  res->type = ASYNC_RES_SIGN_DONE;
  return ASYNC_GET_RESULT;
}

}  // namespace

// Reads the box and colour that sign_capt_set_params stored, so that call comes first. Without a
// touch screen it answers 0 and leaves opened false, which callers test separately.
int signcapt_open(async_per_obj*) {
  auto& s = sign();
  if (s.opened || !board_has_touchscreen()) return 0;
  if (open_display_channel(1) != 0) return ASYNC_ERR_OPEN;
  const std::uint32_t ch = get_display_channel();
  HmiGraphicPixelFill(static_cast<std::uint32_t>(s.x), static_cast<std::uint32_t>(s.y), static_cast<std::uint32_t>(s.w),
                      static_cast<std::uint32_t>(s.h), COLOR_WHITE, 1);
  hmiTouchDrawBdConfig_t config{};
  config.wndPosition = {static_cast<std::uint32_t>(s.x), static_cast<std::uint32_t>(s.y),
                        static_cast<std::uint32_t>(s.w), static_cast<std::uint32_t>(s.h)};
  config.color = static_cast<std::uint32_t>(s.color);
  config.maxBufSize = kMaxSampleBytes;
  config.captureMode = HMI_TOUCH_CAPTURE_DOWN_ONLY;
  if (hmiDrawingBoardAlloc(ch, &config, &s.box_id) != 0) {
    // Nothing holds the display channel for a board that is not there.
    close_display_channel();
    return ASYNC_ERR_OPEN;
  }
  // Only this point clears finalized, and only when the channel was closed before, as an open one
  // returns early above.
  s.opened = true;
  s.finalized = false;
  s.capt_size = 0;
  return 0;
}

// The board is freed while the display channel is still held, since its calls need that channel.
// finalized is left alone here.
void signcapt_close(async_per_obj*) {
  auto& s = sign();
  if (s.opened) {
    const std::uint32_t ch = get_display_channel();
    // A board still capturing cannot be freed.
    hmiDrawingBoardAbort(ch, s.box_id);
    hmiTouchAutoCoordStop(ch);
    hmiDrawingBoardDealloc(ch, s.box_id);
    close_display_channel();
  }
  s.opened = false;
}

int signcapt_req(async_per_obj* self) {
  // Tested before the opening, so a request cannot start a new board by itself once the image was
  // taken; signcapt_open has to be called directly.
  if (sign().finalized) return 0;
  if (const int rc = signcapt_ensure_open(self); rc != 0) return rc;
  if (!sign().opened) return 0;
  return start_capture();
}

int signcapt_get(async_per_obj* self, async_res* res) {
  if (sign().finalized) return 0;
  if (const int rc = signcapt_ensure_open(self); rc != 0) return rc;
  if (!sign().opened) return 0;
  std::array<std::uint8_t, HMI_TOUCH_DRAWBD_RESULT_SIZE> result{};
  const int rc = hmiResultGet(get_display_channel(), HMI_TOUCH_DRAWBD_RESULT_SIZE, result.data());
  if (rc == RET_RUNNING) return ASYNC_PENDING;
  if (rc != 0) return ASYNC_ERR;
  switch (zuk::le::read16(result, 2)) {
    case kBoardResultLength:
      return board_event(result, res);
    case kTouchResultLength:
      res->type = ASYNC_RES_TOUCH;
      res->data.coord.x = static_cast<std::int16_t>(zuk::le::read16(result, 6));
      res->data.coord.y = static_cast<std::int16_t>(zuk::le::read16(result, 8));
      // A touch is reported with a different code from the finished board, as the capture goes on
      // after it.
      return ASYNC_GET_KEEP;
    default:
      // Releases end here, as does a result of unknown length: nothing to report.
      return 0;
  }
}

int signcapt_cancel(async_per_obj* self) {
  auto& s = sign();
  if (s.opened && !s.finalized) {
    const std::uint32_t ch = get_display_channel();
    // Both calls run before either is judged, so a failed abort still stops the coordinates.
    const int aborted = hmiDrawingBoardAbort(ch, s.box_id);
    const int stopped = hmiTouchAutoCoordStop(ch);
    if (aborted != 0 || stopped != 0) return ASYNC_ERR;
  }
  self->need_req = 1;
  return 0;
}

std::uint32_t signcapt_wait_mask(async_per_obj*) { return HMI_WAIT; }

// Only stores the values; the board takes them at the next signcapt_open. sign_capt_retrieve reads
// them again for the image size and geometry, so they must not change in between.
void sign_capt_set_params(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h, int color) {
  auto& s = sign();
  s.x = x;
  s.y = y;
  s.w = w;
  s.h = h;
  s.color = color;
}

// Ends the capture and reads the channel until the board's end arrives, because signcapt_get is
// what records the number of captured bytes. Touches still queued ahead of it are read and
// dropped.
int sign_capt_stop() {
  auto& s = sign();
  if (!s.opened) return ASYNC_ERR_NOT_INIT;
  if (s.finalized) return 0;
  async_per_obj* self = GetAsyncPerObjByMask(ASYNC_SIGNATURE);
  const int stopped = hmiDrawingBoardStop(get_display_channel(), s.box_id);
  if (stopped != 0 && stopped != RET_RUNNING) return ASYNC_ERR;
  // A board that was not capturing reports nothing more, unless its end is
  // still queued: then only look, never wait.
  const std::uint32_t timeout = stopped == 0 ? 0 : PSY_INFINITE_TIMEOUT;
  for (;;) {
    const std::int32_t r = AsyncResWait(ASYNC_SIGNATURE, timeout);
    if (r < 0) return ASYNC_ERR;
    // The wait reports the ready channels shifted up by 8 bits, so the mask is shifted likewise.
    if ((static_cast<std::uint32_t>(r) & (ASYNC_SIGNATURE << 8)) != 0) {
      async_res res{};
      const int rc = signcapt_get(self, &res);
      if (rc < 0) return ASYNC_ERR;
      if (rc == ASYNC_GET_RESULT && res.type == ASYNC_RES_SIGN_DONE) {
        self->need_req = 1;
        return 0;
      }
    }
    // After RET_RUNNING one pass is enough, whatever it found; after 0 the loop goes round until
    // the end comes or a call fails.
    if (stopped != 0) return 0;
  }
}

// Fills the caller's buffer with the drawn signature, once per opening. A second call answers 0
// and leaves the buffer untouched.
int sign_capt_retrieve(std::uint8_t* buff, int size) {
  auto& s = sign();
  if (s.finalized) return 0;
  if (!s.opened) return ASYNC_ERR_NOT_INIT;
  // A larger buffer is accepted, but only image_size bytes of it are cleared and drawn on.
  const std::size_t image_size = sign_image_size(s.w, s.h);
  if (buff == nullptr || size < 0 || static_cast<std::size_t>(size) < image_size) return ASYNC_ERR;
  const auto capt = static_cast<std::size_t>(s.capt_size > 0 ? s.capt_size : 0);
  // The extra byte keeps the array non-empty when nothing was captured; that case skips the
  // retrieval and draws from no samples.
  const std::unique_ptr<std::uint8_t[]> samples(new (std::nothrow) std::uint8_t[capt + 1]);
  if (samples == nullptr) return ASYNC_ERR_MEMORY;
  std::uint32_t got = 0;
  if (capt != 0 && hmiDrawingBoardRetrieve(get_display_channel(), s.box_id, samples.get(),
                                           static_cast<std::uint32_t>(capt), HMI_TOUCH_FORMAT_RAW_4, 0, &got) != 0)
    return ASYNC_ERR;
  const std::span<std::uint8_t> image(buff, image_size);
  std::fill(image.begin(), image.end(), std::uint8_t{0});
  const SignGeometry g{s.x, s.y, s.w, s.h, g_HmiDisplayResolutionX, g_HmiDisplayResolutionY,
                       static_cast<int>(g_HmiTouchscreenResolutionX), static_cast<int>(g_HmiTouchscreenResolutionY)};
  const int rc = sign_samples_draw(std::span<const std::uint8_t>(samples.get(), got), g, image);
  // Set whatever the drawing answered, while the error returns above leave it unset, so those
  // calls can be repeated.
  s.finalized = true;
  return rc;
}
