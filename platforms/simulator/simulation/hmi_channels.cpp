// Keyboard and touch input: the channels' queues that the window hooks fill,
// the requests, their results and the blocking key wait.
#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/drawing_board.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/hmi_state.h"
#include "utils/common/byte_order.h"

namespace {

using zuk::sim::hmi_channel;
using zuk::sim::hmi_handle;
using zuk::sim::hmi_state;

// A key's code and the name that get_hmi_code looks up. The digit codes equal their ASCII values.
struct KeyName {
  std::uint8_t code;
  std::string_view str;
};

// Searched in this order.
constexpr std::array<KeyName, 25> str2code{{
    {0x3A, "HMI_KEY_ENTER"}, {0x3B, "HMI_KEY_CLEAR"}, {0x3D, "HMI_KEY_BCKSP"}, {0x3C, "HMI_KEY_00_PT"},
    {0x3E, "HMI_KEY_SYS"},   {0x3F, "HMI_KEY_PAPER_FEED"},
    {0x40, "HMI_KEY_F1"},    {0x41, "HMI_KEY_F2"},    {0x42, "HMI_KEY_F3"},    {0x43, "HMI_KEY_F4"},
    {0x44, "HMI_KEY_F5"},    {0x45, "HMI_KEY_F6"},    {0x46, "HMI_KEY_F7"},    {0x47, "HMI_KEY_F8"},
    {0x48, "HMI_KEY_F9"},    {0x30, "0"},             {0x31, "1"},             {0x32, "2"},
    {0x33, "3"},             {0x34, "4"},             {0x35, "5"},             {0x36, "6"},
    {0x37, "7"},             {0x38, "8"},             {0x39, "9"},
}};

// The index is not checked, so the handle must be an open one with a valid channel number.
hmi_channel& channel_of(const hmi_handle& h) { return hmi_state().channels[static_cast<std::size_t>(h.chanId)]; }

// A queue of channel chanId takes input only while an open handle on it
// holds the sub-channel.
hmi_channel* listening_channel(int chanId, std::uint32_t sub_channel) {
  // The channel number comes from outside, so it is checked before it is used as an index. Null
  // tells the input hooks to drop the event.
  if (chanId < 0 || chanId >= static_cast<int>(zuk::sim::kHmiChannels)) return nullptr;
  for (const hmi_handle& h : hmi_state().handle_info)
    if (h.open && h.chanId == chanId && (h.subChannels & sub_channel)) return &hmi_state().channels[static_cast<std::size_t>(chanId)];
  return nullptr;
}

// The request checks: not open, then the sub-channel.
std::int16_t input_handle(std::uint32_t handle, std::uint32_t sub_channel, hmi_handle*& h) {
  // `h` is set even when the sub-channel check fails, so callers have to test the return code
  // before using it.
  h = zuk::sim::open_handle(handle);
  if (h == nullptr) return ERR_INVALID_HANDLE;
  if ((h->subChannels & sub_channel) == 0) return ERR_SYS_RESOURCE_PB;
  return 0;
}

// The size is taken as given, so the caller's buffer length must be compared with the record size
// before this is called.
std::span<std::uint8_t> out(void* data, std::size_t size) { return {static_cast<std::uint8_t*>(data), size}; }

// Fills the first four bytes of a result; `length` counts only the payload that follows them.
void write_header(std::span<std::uint8_t> b, std::uint16_t length) {
  zuk::le::write16(b, 0, 0);  // status
  zuk::le::write16(b, 2, length);
}

// Delivers one key and ends the request, so the next key needs another hmiKeyReq. With an empty
// queue the request stays pending.
std::int16_t get_key(hmi_handle& h, std::uint32_t length, void* data) {
  if (length < HMI_KEY_RESULT_SIZE + 1) return ERR_INSUFFICIENT_OUT_BUFFER;
  hmi_channel& ch = channel_of(h);
  if (ch.keys.empty()) return RET_RUNNING;
  const auto b = out(data, HMI_KEY_RESULT_SIZE);
  write_header(b, 1);
  b[4] = ch.keys.front();
  ch.keys.pop_front();
  h.reqType = zuk::sim::NoReq;
  return 0;
}

// Steps through the calibration events kept in touch_scr_last_ev. The start event is reported at
// once without a touch; each later event uses up one press, and releases are skipped.
std::int16_t get_calibration(hmi_handle& h, std::uint32_t length, void* data) {
  if (length < HMI_TOUCH_CALIB_RESULT_SIZE) return ERR_INSUFFICIENT_OUT_BUFFER;
  auto& state = hmi_state();
  hmi_channel& ch = channel_of(h);
  while (!ch.touches.empty() && ch.touches.front().ev == 0) ch.touches.pop_front();
  const bool starting = state.touch_scr_last_ev == HMI_TOUCH_EV_CAL_START;
  if (!starting && ch.touches.empty()) return RET_RUNNING;
  const auto b = out(data, HMI_TOUCH_CALIB_RESULT_SIZE);
  write_header(b, 2);
  zuk::le::write16(b, 4, static_cast<std::uint16_t>(state.touch_scr_last_ev));
  // The start event consumed no touch, so anything already queued is kept for the next step.
  if (!starting) ch.touches.pop_front();
  if (state.touch_scr_last_ev == HMI_TOUCH_EV_CAL_OK) {
    // After the last event the sequence is back at its start and the request is over; a new
    // calibration has to be requested.
    state.touch_scr_last_ev = HMI_TOUCH_EV_CAL_START;
    ch.touches.clear();
    h.reqType = zuk::sim::NoReq;
  } else {
    // Relies on the event constants being consecutive from HMI_TOUCH_EV_CAL_START to
    // HMI_TOUCH_EV_CAL_OK.
    ++state.touch_scr_last_ev;
  }
  return 0;
}

// Delivers the oldest sample. The buffer must hold the full coordinate record even if the sample
// turns out to be a release, because the size is tested before the queue is looked at.
std::int16_t get_touch(hmi_handle& h, std::uint32_t length, void* data) {
  if (length < HMI_TOUCH_COORD_RESULT_SIZE) return ERR_INSUFFICIENT_OUT_BUFFER;
  hmi_channel& ch = channel_of(h);
  if (ch.touches.empty()) return RET_RUNNING;
  const zuk::sim::touch_scr_coord sample = ch.touches.front();
  ch.touches.pop_front();
  if (sample.ev != 0) {
    const auto b = out(data, HMI_TOUCH_COORD_RESULT_SIZE);
    // The 6 counts the event and the two coordinates, 2 bytes each; a release carries the event
    // alone and so has length 2.
    write_header(b, 6);
    zuk::le::write16(b, 4, HMI_TOUCH_EV_DOWN);
    zuk::le::write16(b, 6, sample.x);
    zuk::le::write16(b, 8, sample.y);
  } else {
    // The coordinates of a release are left as they were.
    const auto b = out(data, 6);
    write_header(b, 2);
    zuk::le::write16(b, 4, HMI_TOUCH_EV_UP);
  }
  // Without automatic mode one sample ends the coordinate request, and the mask keeps a drawing
  // board request that is pending beside it. In automatic mode the request stays for further
  // samples.
  if (!hmi_state().touchAutoCoordReq) h.reqType &= zuk::sim::DrawingBoardReq;
  return 0;
}

std::int16_t get_board(hmi_handle& h, std::uint32_t length, void* data) {
  // Tested before the result is taken, since a result taken and then refused for lack of space
  // would be lost.
  if (length < HMI_TOUCH_DRAWBD_RESULT_SIZE) return ERR_INSUFFICIENT_OUT_BUFFER;
  hmiTouchDrawBdResult_t r{};
  if (!drawingBoardTakeResult(&r)) return RET_RUNNING;
  const auto b = out(data, HMI_TOUCH_DRAWBD_RESULT_SIZE);
  zuk::le::write16(b, 0, static_cast<std::uint16_t>(r.status));
  zuk::le::write16(b, 2, r.length);
  zuk::le::write16(b, 4, r.eventType);
  zuk::le::write32(b, 6, r.boxId);
  zuk::le::write32(b, 10, r.captureSize);
  // Other board events leave the request pending. These two end it, and the mask keeps a
  // coordinate request made alongside.
  if (r.eventType == HMI_TOUCH_EV_DB_END || r.eventType == HMI_TOUCH_EV_DB_OUT_OF_BUF)
    h.reqType &= zuk::sim::TouchScrCoordReq;
  return 0;
}

}  // namespace

// The match is exact and case-sensitive; null or an unknown name gives 0, a value no row of the
// table uses.
std::uint8_t get_hmi_code(const char* hmicodestr) {
  if (hmicodestr == nullptr) return 0;
  for (const KeyName& row : str2code)
    if (row.str == hmicodestr) return row.code;
  return 0;
}

void sim_key_pressed(int chanId, int key) { sim_key_pressed(chanId, key, std::chrono::steady_clock::now()); }

// Drops a key pressed before the queue was last emptied but delivered only afterwards, so that it
// cannot reach the next request. A press at exactly that moment is accepted.
void sim_key_pressed(int chanId, int key, std::chrono::steady_clock::time_point pressed_at) {
  hmi_channel* ch = listening_channel(chanId, HMI_CH_KEYBOARD);
  if (ch == nullptr || pressed_at < ch->keys_cleared_at) return;
  ch->keys.push_back(static_cast<std::uint8_t>(key));
}

void sim_touch_scr_event(int chanId, std::int16_t x, std::int16_t y, int press) {
  // The drawing board sees each event first, and one it consumes is not queued as a touch. Events
  // with press == 2 are meant for the board alone and go no further.
  if (drawingBoardProcess(chanId, x, y, press) || press == 2) return;
  if (hmi_channel* ch = listening_channel(chanId, HMI_CH_TOUCH))
    ch->touches.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), press});
}

// RET_RUNNING is also the answer when a request is already pending, which is then left as it is.
std::int16_t hmiKeyReq(std::uint32_t handle) {
  hmi_handle* h = nullptr;
  if (const std::int16_t rc = input_handle(handle, HMI_CH_KEYBOARD, h); rc != 0) return rc;
  if (h->reqType != zuk::sim::NoReq) return RET_RUNNING;
  // Keys typed since the last result stay queued for this request: a
  // caller that wants them gone cancels the request (hmiCancel empties the
  // queue), as the browser does when it shows a new screen.
  h->reqType = zuk::sim::KbdKeyReq;
  return RET_RUNNING;
}

std::int16_t hmiTouchCoordReq(std::uint32_t handle) {
  hmi_handle* h = nullptr;
  if (const std::int16_t rc = input_handle(handle, HMI_CH_TOUCH, h); rc != 0) return rc;
  if (h->reqType != zuk::sim::NoReq && h->reqType != zuk::sim::DrawingBoardReq) return RET_RUNNING;
  // Unlike keys, touches made before the request are discarded, so the first sample belongs to
  // this request.
  channel_of(*h).touches.clear();
  // The bit is added rather than assigned because a drawing board request may be pending on the
  // same handle.
  h->reqType |= zuk::sim::TouchScrCoordReq;
  return RET_RUNNING;
}

std::int16_t hmiTouchAutoCoordReq(std::uint32_t handle) {
  // The flag is shared by all handles, so it also keeps their coordinate requests alive after a
  // sample.
  hmi_state().touchAutoCoordReq = 1;
  return hmiTouchCoordReq(handle);
}

// Does not cancel the pending request: it ends with the next sample delivered, or through
// hmiCancel.
std::int16_t hmiTouchAutoCoordStop(std::uint32_t) {
  hmi_state().touchAutoCoordReq = 0;
  return 0;
}

std::int16_t hmiTouchCalibReq(std::uint32_t handle, std::uint8_t) {
  hmi_handle* h = nullptr;
  if (const std::int16_t rc = input_handle(handle, HMI_CH_TOUCH, h); rc != 0) return rc;
  // Calibration shares its handle with no other request, not even one for the drawing board.
  if (h->reqType != zuk::sim::NoReq) return ERR_BUSY;
  channel_of(*h).touches.clear();
  h->reqType = zuk::sim::TouchScrCalibReq;
  // Makes the first result available at once, before any touch.
  hmi_state().touch_scr_last_ev = HMI_TOUCH_EV_CAL_START;
  return RET_RUNNING;
}

std::int16_t hmiTouchConfigRead(std::uint32_t handle, hmiTouchConfig_t* config) {
  hmi_handle* h = nullptr;
  if (const std::int16_t rc = input_handle(handle, HMI_CH_TOUCH, h); rc != 0) return rc;
  if (config == nullptr) return ERR_INVALID_PARAMETER;
  // No mode is set until the display has been started; all four calibration points are then 0,0.
  const mode_ist* mode = etl.pmode_cur[static_cast<std::size_t>(h->chanId)];
  const std::uint32_t w = mode != nullptr ? static_cast<std::uint32_t>(mode->w) : 0;
  const std::uint32_t hh = mode != nullptr ? static_cast<std::uint32_t>(mode->h) : 0;
  config->deviceType = 5;
  config->touchMode = HMI_TOUCH_MODE_SINGLE;
  config->touchUpEvent = 1;
  config->touchSource = HMI_TOUCH_SOURCE_FINGER;
  config->isFingerAvailable = 1;
  config->isPenAvailable = 0;
  config->fingerCalibrationNeeded = 0;
  config->penCalibrationNeeded = 0;
  config->numOfPoints = 4;
  // The points run round the screen from the top left: a 320 by 240 mode gives 0,0, then 0,240,
  // then 320,240 and 320,0.
  config->calibPoints[0] = {0, 0};
  config->calibPoints[1] = {0, hh};
  config->calibPoints[2] = {w, hh};
  config->calibPoints[3] = {w, 0};
  return 0;
}

std::int16_t hmiTouchConfigWrite(std::uint32_t, hmiTouchConfig_t*) { return 0; }

// Returns 0 when hmiResultGet has something to collect and consumes nothing itself. Key and
// calibration requests stand alone and are compared for equality; touch and board requests can be
// combined and are tested by bit.
std::int16_t hmiResultCheck(std::uint32_t handle) {
  const hmi_handle* h = zuk::sim::open_handle(handle);
  if (h == nullptr) return ERR_INVALID_HANDLE;
  if (h->reqType == zuk::sim::NoReq) return ERR_UNAVAILABLE;
  const hmi_channel& ch = channel_of(*h);
  if (h->reqType == zuk::sim::KbdKeyReq && !ch.keys.empty()) return 0;
  if ((h->reqType & zuk::sim::TouchScrCoordReq) && !ch.touches.empty()) return 0;
  if ((h->reqType & zuk::sim::DrawingBoardReq) && drawingBoardHasResult(h->chanId)) return 0;
  if (h->reqType == zuk::sim::TouchScrCalibReq &&
      (hmi_state().touch_scr_last_ev == HMI_TOUCH_EV_CAL_START || !ch.touches.empty()))
    return 0;
  return RET_RUNNING;
}

// Hands over to the reader for the pending request. Collecting can end the request, after which
// another call returns ERR_UNAVAILABLE.
std::int16_t hmiResultGet(std::uint32_t handle, std::uint32_t resultLength, void* resultData) {
  if (resultData == nullptr) return ERR_INSUFFICIENT_OUT_BUFFER;
  hmi_handle* h = zuk::sim::open_handle(handle);
  if (h == nullptr) return ERR_INVALID_HANDLE;
  if (h->reqType == zuk::sim::NoReq || h->reqType > zuk::sim::TouchScrCoordAndDrawingBoardReq) return ERR_UNAVAILABLE;
  switch (h->reqType) {
    case zuk::sim::KbdKeyReq:
      return get_key(*h, resultLength, resultData);
    case zuk::sim::TouchScrCalibReq:
      return get_calibration(*h, resultLength, resultData);
    case zuk::sim::DrawingBoardReq:
    case zuk::sim::TouchScrCoordAndDrawingBoardReq:
      // Board results come first; a handle waiting for both gets touch samples only while the
      // board has nothing ready.
      if (drawingBoardHasResult(h->chanId)) return get_board(*h, resultLength, resultData);
      if (h->reqType == zuk::sim::DrawingBoardReq) return RET_RUNNING;
      return get_touch(*h, resultLength, resultData);
    case zuk::sim::TouchScrCoordReq:
      return get_touch(*h, resultLength, resultData);
    default:
      return ERR_UNAVAILABLE;
  }
}

// Discards the input that belongs to the pending request along with the request itself. Cancelling
// without a pending request is not an error.
std::int16_t hmiCancel(std::uint32_t handle) {
  hmi_handle* h = zuk::sim::open_handle(handle);
  if (h == nullptr) return ERR_INVALID_HANDLE;
  hmi_channel& ch = channel_of(*h);
  // Keys are emptied only for a pending key request, so cancelling a touch request does not lose
  // typed keys.
  if (h->reqType == zuk::sim::KbdKeyReq) ch.empty_keys();
  if (h->reqType & zuk::sim::TouchScrCoordReq) ch.touches.clear();
  if (h->reqType & zuk::sim::DrawingBoardReq) flushDrawingBoardBuffer(handle);
  if (h->reqType == zuk::sim::TouchScrCalibReq) {
    // An abandoned calibration must not leave the next one starting halfway through its events.
    hmi_state().touch_scr_last_ev = HMI_TOUCH_EV_CAL_START;
    ch.touches.clear();
  }
  h->reqType = zuk::sim::NoReq;
  return 0;
}

// Takes a key straight from the queue, without a request and without changing a pending one. A
// timeout of 0 waits until a key arrives; otherwise it counts the one-unit sleeps, and 1 is
// returned when they are used up.
std::int16_t hmiKeyWait(std::uint32_t handle, std::uint8_t* keyBuffer, std::uint32_t timeout) {
  if (keyBuffer == nullptr) return ERR_INSUFFICIENT_OUT_BUFFER;
  hmi_handle* h = zuk::sim::open_handle(handle);
  if (h == nullptr) return ERR_INVALID_HANDLE;
  std::uint32_t rounds = 0;
  for (;;) {
    // The channel is looked up on every round: the hooks run in the sleep.
    hmi_channel& ch = channel_of(*h);
    // The queue is checked before the limit, so a key arriving during the last sleep is still
    // returned: a timeout of 3 means three sleeps and four checks.
    if (!ch.keys.empty()) {
      *keyBuffer = ch.keys.front();
      ch.keys.pop_front();
      return 0;
    }
    if (timeout != 0 && rounds >= timeout) return 1;
    // The window hooks that queue keys run during this sleep; without it the loop would never see
    // a new key.
    sim_sleep(1);
    ++rounds;
  }
}
