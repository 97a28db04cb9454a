// The signature drawing board: one board (box 0) within a rectangle of the
// main display. It records the pen samples the touch input offers it, inks
// them on the display widget, queues its start, end and buffer-full events
// for the touch handle, and gives the samples out 4 bytes each.
#include "platforms/simulator/simulation/drawing_board.h"

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/drawing_board_units.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_state.h"
#include "utils/common/module_state.h"

namespace {

using zuk::sim::BoardSample;

// Alloc leads from NotAllocated to Allocated and a request on to WaitFirstTouch. The first
// recorded touch makes it DrawingActive, and a press outside the box then makes it
// DrawingNotActive. Stop, abort and a full buffer go back to Allocated, the one state that can be
// deallocated.
enum class BoardStatus { NotAllocated, Allocated, WaitFirstTouch, DrawingActive, DrawingNotActive };

// The state of the single board. Samples and results are kept apart because they are emptied at
// different times: a new request clears the samples but leaves queued events for the caller to
// fetch.
struct DrawingBoardHandler {
  hmiTouchDrawBdConfig_t config{};
  BoardStatus status = BoardStatus::NotAllocated;
  std::vector<BoardSample> touchs;
  std::deque<hmiTouchDrawBdResult_t> results;

  bool capturing() const {
    return status == BoardStatus::WaitFirstTouch || status == BoardStatus::DrawingActive ||
           status == BoardStatus::DrawingNotActive;
  }
  void empty() {
    touchs.clear();
    results.clear();
  }
};

DrawingBoardHandler drawingBoardHandler;

const zuk::StateReset reset_drawing_board{"drawing_board", [] { drawingBoardHandler = DrawingBoardHandler{}; }};

constexpr std::uint32_t kSampleBytes = 4;

// The touch handle's checks of the other touch calls.
std::int16_t touch_handle(std::uint32_t handle, zuk::sim::hmi_handle*& h) {
  // The out parameter is set even when the touch channel check below fails, so callers must go by
  // the return code.
  h = zuk::sim::open_handle(handle);
  if (h == nullptr) return ERR_INVALID_HANDLE;
  if ((h->subChannels & HMI_CH_TOUCH) == 0) return ERR_SYS_RESOURCE_PB;
  return 0;
}

// The length of 10 covers the event type, box id and capture size that follow it (2 + 4 + 4). The
// size is a snapshot at queueing time: 3 samples give 12 bytes.
void queue_result(DrawingBoardHandler& board, std::uint16_t eventType) {
  board.results.push_back({0, 10, eventType, 0, static_cast<std::uint32_t>(board.touchs.size()) * kSampleBytes});
}

// Widget pixels and the box never exceed an int; a box reaching beyond it
// is cut there.
int to_int(std::uint32_t v) { return v > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(v); }

sim_ink_box ink_box(const hmiWndPosition_t& box) {
  return {to_int(box.x), to_int(box.y), to_int(box.width), to_int(box.height)};
}

void record_down(DrawingBoardHandler& board, int x, int y) {
  // Without capture the status stays as it is, so no start event is queued and the board just
  // inks.
  if (board.config.captureMode == HMI_TOUCH_CAPTURE_NONE) return;
  board.touchs.push_back({x, y, true});
  // The start event is queued after the sample is stored, so its size includes it, and before the
  // status changes, because the old status is what marks the first touch.
  if (board.status == BoardStatus::WaitFirstTouch) queue_result(board, HMI_TOUCH_EV_DB_START);
  board.status = BoardStatus::DrawingActive;
}

void ink_point(const DrawingBoardHandler& board, int x, int y) { sim_ink_point(x, y, ink_box(board.config.wndPosition)); }

// False when the sample is not the board's (it goes to the touch queue).
bool processTouchEvent(DrawingBoardHandler& board, int x, int y, int press) {
  // A board that is not capturing takes nothing, which leaves the touch to the ordinary queue.
  if (board.status == BoardStatus::NotAllocated || board.status == BoardStatus::Allocated) return false;
  const hmiWndPosition_t& box = board.config.wndPosition;
  const bool in = zuk::sim::box_contains(box, x, y);
  const bool active = board.status == BoardStatus::DrawingActive;
  if (press == 1) {
    if (!in) {
      // A press outside pauses the drawing. WaitFirstTouch is kept, since leaving it would lose
      // the start event of the first touch inside.
      if (board.status != BoardStatus::WaitFirstTouch) board.status = BoardStatus::DrawingNotActive;
      return false;
    }
    ink_point(board, x, y);
    record_down(board, x, y);
  } else if (press == 2) {
    if (!active && !in) return false;
    // A drag that enters the box from outside begins a stroke there, as a press would. In the mode
    // without capture the status never becomes active, so each move inside the box is inked as a
    // point.
    if (!active) {
      ink_point(board, x, y);
      // A line is drawn only from a pen-down sample inside the box. The first sample beyond the
      // edge is therefore still recorded and joined; later ones outside are taken but not stored,
      // because the last stored sample then lies outside.
      record_down(board, x, y);
    } else if (const BoardSample* last = board.touchs.empty() ? nullptr : &board.touchs.back();
               last != nullptr && last->down && zuk::sim::box_contains(box, last->x, last->y)) {
      sim_ink_line(last->x, last->y, x, y, ink_box(box));
      record_down(board, x, y);
    } else if (in) {
      // The stroke came back into the box, or the last sample is a lift: the point is recorded,
      // but no line joins it to what went before.
      record_down(board, x, y);
    }
  } else {
    if (!active && !in) return false;
    // The marker separates strokes. The status stays active, so a release outside the box still
    // ends a stroke that began inside.
    if (board.config.captureMode != HMI_TOUCH_CAPTURE_NONE) board.touchs.push_back({0, 0, false});
  }
  const std::uint64_t bytes = std::uint64_t{board.touchs.size()} * kSampleBytes;
  // A maxBufSize of 0 means no limit. With 400 the 100th sample reaches the limit: the event is
  // queued and capture ends, but the samples stay for hmiDrawingBoardRetrieve.
  if (board.config.maxBufSize != 0 && bytes >= board.config.maxBufSize) {
    queue_result(board, HMI_TOUCH_EV_DB_OUT_OF_BUF);
    board.status = BoardStatus::Allocated;
  }
  return true;
}

// Board units a display pixel of the main screen: its touch range over the
// width and height of its current mode; 64/10 when any of them is unknown.
zuk::sim::BoardScale board_scale() {
  const hmiDynamicConfigResolution& range = zuk::sim::hmi_state().resolution;
  const mode_ist* mode = etl.pmode_cur[0];
  const std::int64_t w = mode != nullptr ? mode->w : 0;
  const std::int64_t h = mode != nullptr ? mode->h : 0;
  // One unknown value drops both axes to the default, so that they keep the same scale.
  if (range.x_dimension == 0 || range.y_dimension == 0 || w <= 0 || h <= 0) return {64, 10, 64, 10};
  // The ratio is kept as two integers, not divided: a range of 2048 over 320 pixels is 6.4 units a
  // pixel.
  return {range.x_dimension, w, range.y_dimension, h};
}

}  // namespace

bool drawingBoardProcess(int, std::int16_t x, std::int16_t y, int press) {
  return processTouchEvent(drawingBoardHandler, x, y, press);
}

bool drawingBoardHasResult(int) { return !drawingBoardHandler.results.empty(); }

// A null result leaves the queue as it was, so the event is not lost.
bool drawingBoardTakeResult(hmiTouchDrawBdResult_t* result) {
  if (result == nullptr || drawingBoardHandler.results.empty()) return false;
  *result = drawingBoardHandler.results.front();
  drawingBoardHandler.results.pop_front();
  return true;
}

// Without a valid touch handle nothing is dropped. The status is not touched, so a running capture
// goes on with an empty buffer.
void flushDrawingBoardBuffer(std::uint32_t handle) {
  zuk::sim::hmi_handle* h = nullptr;
  if (touch_handle(handle, h) == 0) drawingBoardHandler.empty();
}

std::int16_t hmiDrawingBoardAlloc(std::uint32_t handle, hmiTouchDrawBdConfig_t* pConfig, std::uint32_t* pBoxId) {
  zuk::sim::hmi_handle* h = nullptr;
  if (const std::int16_t rc = touch_handle(handle, h); rc != 0) return rc;
  // Both are written; neither may be missing.
  if (pConfig == nullptr || pBoxId == nullptr) return ERR_INVALID_PARAMETER;
  if (pConfig->captureMode != HMI_TOUCH_CAPTURE_NONE && pConfig->captureMode != HMI_TOUCH_CAPTURE_DOWN_ONLY)
    return ERR_INVALID_PARAMETER;
  DrawingBoardHandler& board = drawingBoardHandler;
  // There is one board, so a second allocation is refused until the first is deallocated,
  // whichever handle asks.
  if (board.status != BoardStatus::NotAllocated) return ERR_BUSY;
  *pBoxId = 0;
  board.config = *pConfig;
  board.empty();
  board.status = BoardStatus::Allocated;
  return 0;
}

std::int16_t hmiDrawingBoardDealloc(std::uint32_t handle, std::uint32_t boxId) {
  zuk::sim::hmi_handle* h = nullptr;
  if (const std::int16_t rc = touch_handle(handle, h); rc != 0) return rc;
  DrawingBoardHandler& board = drawingBoardHandler;
  // A running capture must be stopped or aborted first; deallocating a board that was never
  // allocated is an error too.
  if (board.status != BoardStatus::Allocated || boxId != 0) return ERR_INVALID_PARAMETER;
  board.status = BoardStatus::NotAllocated;
  board.empty();
  return 0;
}

std::int16_t hmiDrawingBoardReq(std::uint32_t handle, std::uint32_t boxId, std::uint32_t, std::uint32_t,
                                hmiTouchSource_t touchSource) {
  zuk::sim::hmi_handle* h = nullptr;
  if (const std::int16_t rc = touch_handle(handle, h); rc != 0) return rc;
  // The mouse is a finger; a caller that takes either pen or finger gets it.
  if ((touchSource != HMI_TOUCH_SOURCE_FINGER && touchSource != HMI_TOUCH_SOURCE_PEN_FINGER) || boxId != 0)
    return ERR_INVALID_PARAMETER;
  DrawingBoardHandler& board = drawingBoardHandler;
  const bool free = h->reqType == zuk::sim::NoReq || h->reqType == zuk::sim::TouchScrCoordReq ||
                    h->reqType == zuk::sim::DrawingBoardReq;
  // The answer is RET_RUNNING whether or not capture starts here. If the handle is busy with
  // another request, or the board is not in Allocated, nothing is changed.
  if (!free || board.status != BoardStatus::Allocated) return RET_RUNNING;
  board.status = BoardStatus::WaitFirstTouch;
  board.touchs.clear();
  // The bit is added to the others so that a pending touch coordinate request stays in force.
  h->reqType |= zuk::sim::DrawingBoardReq;
  return RET_RUNNING;
}

std::int16_t hmiDrawingBoardStop(std::uint32_t handle, std::uint32_t boxId) {
  zuk::sim::hmi_handle* h = nullptr;
  if (const std::int16_t rc = touch_handle(handle, h); rc != 0) return rc;
  if (boxId != 0) return ERR_INVALID_PARAMETER;
  DrawingBoardHandler& board = drawingBoardHandler;
  if (!board.capturing()) return RET_RUNNING;
  // The end event carries the final sample size, which tells the caller how large a buffer to
  // bring to hmiDrawingBoardRetrieve.
  queue_result(board, HMI_TOUCH_EV_DB_END);
  board.status = BoardStatus::Allocated;
  return 0;
}

// Unlike a stop, this queues no end event. The samples recorded so far are kept until the next
// request, flush or deallocation.
std::int16_t hmiDrawingBoardAbort(std::uint32_t handle, std::uint32_t boxId) {
  zuk::sim::hmi_handle* h = nullptr;
  if (const std::int16_t rc = touch_handle(handle, h); rc != 0) return rc;
  DrawingBoardHandler& board = drawingBoardHandler;
  if (boxId != 0 || !board.capturing()) return ERR_INVALID_PARAMETER;
  board.status = BoardStatus::Allocated;
  // A queued event is still the caller's to fetch through the request.
  if (board.results.empty()) h->reqType &= zuk::sim::TouchScrCoordReq;
  return 0;
}

std::int16_t hmiDrawingBoardRetrieve(std::uint32_t, std::uint32_t boxId, std::uint8_t* pCaptureBuf,
                                     std::uint32_t bufSize, hmiTouchOutputFormat_t format, std::uint32_t offset,
                                     std::uint32_t* pCaptureSize) {
  DrawingBoardHandler& board = drawingBoardHandler;
  if (board.status == BoardStatus::NotAllocated || format != HMI_TOUCH_FORMAT_RAW_4 || boxId != 0 || offset != 0)
    return ERR_INVALID_PARAMETER;
  const std::uint64_t size = std::uint64_t{board.touchs.size()} * kSampleBytes;
  // The whole capture must fit, as there is no partial read; the needed size is not reported on
  // failure. The buffer may not be null even when there are no samples.
  if (pCaptureBuf == nullptr || bufSize < size) return ERR_INSUFFICIENT_OUT_BUFFER;
  // This changes the stored samples themselves, and must come before the encoding, which has no
  // room for negative coordinates.
  zuk::sim::clip_to_widget(board.touchs);
  const std::span<std::uint8_t> out(pCaptureBuf, static_cast<std::size_t>(size));
  const zuk::sim::BoardScale scale = board_scale();
  for (std::size_t i = 0; i < board.touchs.size(); ++i)
    zuk::sim::encode_raw4(board.touchs[i], board.config.wndPosition, scale, out.subspan(i * kSampleBytes, kSampleBytes));
  if (pCaptureSize != nullptr) *pCaptureSize = static_cast<std::uint32_t>(size);
  return 0;
}
