/*
 * Feeds touch samples to the simulated display's drawing board and checks three outputs: the
 * events queued on the handle, the raw samples kept by the board, and the ink sent to the windows.
 * A test allocates a board and arms a request, then injects presses, moves and releases, and takes
 * events in order while samples can be read repeatedly. Touches that the board does not take go to
 * the ordinary touch queue of the same display. The display state and the installed windows object
 * are global, so the fixture resets the one and restores the other.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "platforms/simulator/gui/glue/sim_windows.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/drawing_board.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/hmi_state.h"
#include "utils/common/module_state.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Records the ink the board sends to the windows.
class InkWindows : public SimWindows {
 public:
  // Installs itself and remembers the side it replaced, which the destructor puts back.
  InkWindows() : previous_(sim_set_windows(this)) {}
  ~InkWindows() override { sim_set_windows(previous_); }
  void ink_point(int x, int y, const sim_ink_box& box) override {
    points.push_back({x, y});
    last_box = box;
  }
  void ink_line(int x0, int y0, int x1, int y1, const sim_ink_box& box) override {
    lines.push_back({x0, y0, x1, y1});
    last_box = box;
  }
  std::vector<std::array<int, 2>> points;
  std::vector<std::array<int, 4>> lines;
  sim_ink_box last_box{};

 private:
  // Being declared last, this is initialised last, so the ink vectors already exist when the
  // object is installed.
  SimWindows* previous_;
};

// Model 8550 (240 x 240, touch 1536 x 1536) with its touch handle open and
// a board on the upper half of the screen.
class DrawingBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk::reset_all_state();
    sim_set_windows(&windows);  // the reset put the headless side back
    etl.model = 8550;
    ASSERT_EQ(init_hmi(), 0);
    ASSERT_EQ(hmiOpen("DEFAULT", &h), 0);
  }
  // Runs while the windows member is still alive; its destructor restores the previous side
  // afterwards.
  void TearDown() override { zuk::reset_all_state(); }

  // Returns the code instead of asserting it, so that refusals can be tested. The box starts at 99
  // to reveal a successful call that never wrote it. A max_bytes of 0 does not mean an empty
  // buffer: the stroke test gathers 12 bytes with it.
  std::int16_t alloc(std::uint32_t max_bytes = 0, hmiTouchCaptureMode_t mode = HMI_TOUCH_CAPTURE_DOWN_ONLY) {
    hmiTouchDrawBdConfig_t config{};
    config.wndPosition = {0, 0, 240, 120};
    config.maxBufSize = max_bytes;
    config.captureMode = mode;
    std::uint32_t box = 99;
    const std::int16_t rc = hmiDrawingBoardAlloc(h, &config, &box);
    if (rc == 0) {
      EXPECT_EQ(box, 0u);
    }
    return rc;
  }
  void start(std::uint32_t max_bytes = 0, hmiTouchCaptureMode_t mode = HMI_TOUCH_CAPTURE_DOWN_ONLY) {
    ASSERT_EQ(alloc(max_bytes, mode), 0);
    ASSERT_EQ(hmiDrawingBoardReq(h, 0, 0, 0, HMI_TOUCH_SOURCE_FINGER), RET_RUNNING);
  }
  // The handle's next result as {status, length, event, box, size}.
  std::array<std::uint32_t, 5> result() {
    // The record is little-endian and unaligned: status at 0, length at 2, event at 4, box at 6,
    // size at 10. The length of 10 covers what follows it: 2 + 4 + 4 bytes.
    std::array<std::uint8_t, HMI_TOUCH_DRAWBD_RESULT_SIZE> b{};
    EXPECT_EQ(hmiResultGet(h, static_cast<std::uint32_t>(b.size()), b.data()), 0);
    const auto u16 = [&](int at) { return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8); };
    const auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    return {u16(0), u16(2), u16(4), u32(6), u32(10)};
  }
  Bytes retrieve() {
    // Room for 16 samples of 4 bytes. The filler makes bytes that were counted but not written
    // stand out, and the resize cuts the rest off.
    Bytes out(64, 0xEE);
    std::uint32_t size = 0;
    EXPECT_EQ(hmiDrawingBoardRetrieve(h, 0, out.data(), static_cast<std::uint32_t>(out.size()), HMI_TOUCH_FORMAT_RAW_4,
                                      0, &size),
              0);
    out.resize(size);
    return out;
  }
  zuk::sim::hmi_handle& handle() { return zuk::sim::hmi_state().handle_info[h]; }
  std::deque<zuk::sim::touch_scr_coord>& touches() { return zuk::sim::hmi_state().channels[0].touches; }

  std::uint32_t h = 99;
  InkWindows windows;
};

TEST_F(DrawingBoard, AllocDeallocAndRequestChecks) {
  // A refused mode leaves the board free, as the successful allocation below shows.
  EXPECT_EQ(alloc(0, HMI_TOUCH_CAPTURE_DOWN_UP), ERR_INVALID_PARAMETER);
  // The handle is checked before the null pointers, so the handle error wins.
  EXPECT_EQ(hmiDrawingBoardAlloc(5, nullptr, nullptr), ERR_INVALID_HANDLE);
  ASSERT_EQ(alloc(), 0);
  EXPECT_EQ(alloc(), ERR_BUSY);
  EXPECT_EQ(hmiDrawingBoardDealloc(h, 1), ERR_INVALID_PARAMETER);
  // The browser's signature channel asks for pen or finger; a pen alone is
  // what the mouse is not.
  EXPECT_EQ(hmiDrawingBoardReq(h, 0, 0, 0, HMI_TOUCH_SOURCE_PEN), ERR_INVALID_PARAMETER);
  EXPECT_EQ(hmiDrawingBoardReq(h, 1, 0, 0, HMI_TOUCH_SOURCE_FINGER), ERR_INVALID_PARAMETER);
  EXPECT_EQ(hmiDrawingBoardReq(h, 0, 0, 0, HMI_TOUCH_SOURCE_PEN_FINGER), RET_RUNNING);
  EXPECT_EQ(handle().reqType, zuk::sim::DrawingBoardReq);
  // A board cannot be freed while its request runs; it has to be stopped first.
  EXPECT_EQ(hmiDrawingBoardDealloc(h, 0), ERR_INVALID_PARAMETER);
  EXPECT_EQ(hmiDrawingBoardStop(h, 0), 0);
  EXPECT_EQ(hmiDrawingBoardStop(h, 0), RET_RUNNING);  // no capture to stop
  EXPECT_EQ(hmiDrawingBoardDealloc(h, 0), 0);
  // Once freed, box 0 is as unknown as any other number.
  EXPECT_EQ(hmiDrawingBoardRetrieve(h, 0, nullptr, 0, HMI_TOUCH_FORMAT_RAW_4, 0, nullptr), ERR_INVALID_PARAMETER);
}

// A press at (10, 20), a move on out of the box to (10, 130), the release:
// the upward y of the box, the outside sample and the pen-up marker.
TEST_F(DrawingBoard, StrokeIsRecordedInkedAndRetrievedInBoardUnits) {
  start();
  sim_touch_scr_event(0, 10, 20, 1);
  // The first sample raises the start event, already counting its 4 bytes.
  EXPECT_EQ(result(), (std::array<std::uint32_t, 5>{0, 10, HMI_TOUCH_EV_DB_START, 0, 4}));
  sim_touch_scr_event(0, 10, 130, 2);
  sim_touch_scr_event(0, 10, 130, 0);
  EXPECT_TRUE(touches().empty());
  // Moves and the release raise no event of their own; the next one comes from the stop.
  EXPECT_EQ(hmiResultCheck(h), RET_RUNNING);
  ASSERT_EQ(hmiDrawingBoardStop(h, 0), 0);
  EXPECT_EQ(hmiResultCheck(h), 0);
  EXPECT_EQ(result(), (std::array<std::uint32_t, 5>{0, 10, HMI_TOUCH_EV_DB_END, 0, 12}));
  EXPECT_EQ(handle().reqType, zuk::sim::NoReq);

  // The touch panel has 1536 / 240 = 6.4 units per pixel. For the press, x is 10 * 6.4 = 64
  // (0x40), and y counts up from the bottom of the box: (120 - 20) * 6.4 = 640 (0x0280), low byte
  // first.
  const Bytes expected{0x40, 0xE0, 0x80, 0x02, 0x40, 0xA0, 0x40, 0x03, 0x00, 0x80, 0x00, 0x00};
  EXPECT_EQ(retrieve(), expected);
  // Reading does not use the samples up.
  EXPECT_EQ(retrieve(), expected);

  // The press inks a point, the move a line from the previous sample even though it leaves the
  // box, and the release nothing.
  EXPECT_EQ(windows.points, (std::vector<std::array<int, 2>>{{10, 20}}));
  EXPECT_EQ(windows.lines, (std::vector<std::array<int, 4>>{{10, 20, 10, 130}}));
  EXPECT_EQ(windows.last_box.width, 240);
  EXPECT_EQ(windows.last_box.height, 120);
}

TEST_F(DrawingBoard, RetrieveRefusesShortBuffersOtherFormatsAndOffsets) {
  start();
  sim_touch_scr_event(0, 10, 20, 1);
  sim_touch_scr_event(0, 12, 22, 2);
  std::array<std::uint8_t, 8> out{};
  std::uint32_t size = 0;
  // Two samples need 8 bytes. A buffer of 7 gets an error, not a shortened copy, and the samples
  // survive each refusal for the last call.
  EXPECT_EQ(hmiDrawingBoardRetrieve(h, 0, out.data(), 7, HMI_TOUCH_FORMAT_RAW_4, 0, &size),
            ERR_INSUFFICIENT_OUT_BUFFER);
  EXPECT_EQ(hmiDrawingBoardRetrieve(h, 0, out.data(), 8, HMI_TOUCH_FORMAT_ASCII_3, 0, &size), ERR_INVALID_PARAMETER);
  EXPECT_EQ(hmiDrawingBoardRetrieve(h, 0, out.data(), 8, HMI_TOUCH_FORMAT_RAW_4, 4, &size), ERR_INVALID_PARAMETER);
  EXPECT_EQ(hmiDrawingBoardRetrieve(h, 1, out.data(), 8, HMI_TOUCH_FORMAT_RAW_4, 0, &size), ERR_INVALID_PARAMETER);
  EXPECT_EQ(hmiDrawingBoardRetrieve(h, 0, out.data(), 8, HMI_TOUCH_FORMAT_RAW_4, 0, &size), 0);
  EXPECT_EQ(size, 8u);
}

TEST_F(DrawingBoard, FullBufferEndsTheCaptureAndLaterSamplesAreTouches) {
  start(8);
  // A touch request can run beside the board request on one handle; it is what remains when the
  // capture ends.
  ASSERT_EQ(hmiTouchCoordReq(h), RET_RUNNING);
  sim_touch_scr_event(0, 10, 20, 1);
  sim_touch_scr_event(0, 11, 21, 2);
  EXPECT_EQ(result()[2], HMI_TOUCH_EV_DB_START);
  // The limit of 8 bytes is reached with the second sample, which ends the capture by itself,
  // without a stop.
  EXPECT_EQ(result(), (std::array<std::uint32_t, 5>{0, 10, HMI_TOUCH_EV_DB_OUT_OF_BUF, 0, 8}));
  EXPECT_EQ(handle().reqType, zuk::sim::TouchScrCoordReq);
  sim_touch_scr_event(0, 10, 20, 1);
  EXPECT_EQ(touches().size(), 1u);
  EXPECT_EQ(retrieve().size(), 8u);
}

TEST_F(DrawingBoard, PressOutsideWhileWaitingIsAnOrdinaryTouch) {
  start();
  ASSERT_EQ(hmiTouchCoordReq(h), RET_RUNNING);
  sim_touch_scr_event(0, 10, 200, 1);
  ASSERT_EQ(touches().size(), 1u);
  EXPECT_FALSE(drawingBoardHasResult(0));
  EXPECT_TRUE(windows.points.empty());
  // Still waiting for the first touch: the next one inside starts it.
  sim_touch_scr_event(0, 10, 20, 1);
  // The press that starts the capture is not queued as a touch as well.
  EXPECT_EQ(touches().size(), 1u);
  ASSERT_TRUE(drawingBoardHasResult(0));
  EXPECT_EQ(result()[2], HMI_TOUCH_EV_DB_START);
}

TEST_F(DrawingBoard, CaptureNoneInksButRecordsNothing) {
  start(0, HMI_TOUCH_CAPTURE_NONE);
  sim_touch_scr_event(0, 10, 20, 1);
  sim_touch_scr_event(0, 11, 22, 2);
  sim_touch_scr_event(0, 11, 22, 0);
  // The move is inked as a second point, not as a line, and the release adds nothing.
  EXPECT_EQ(windows.points.size(), 2u);
  EXPECT_FALSE(drawingBoardHasResult(0));
  EXPECT_TRUE(retrieve().empty());
}

TEST_F(DrawingBoard, AbortKeepsTheRequestWhileAnEventWaits) {
  start();
  ASSERT_EQ(hmiTouchCoordReq(h), RET_RUNNING);
  // Nothing queued: only the touch request remains.
  ASSERT_EQ(hmiDrawingBoardAbort(h, 0), 0);
  EXPECT_EQ(handle().reqType, zuk::sim::TouchScrCoordReq);
  EXPECT_EQ(hmiDrawingBoardAbort(h, 0), ERR_INVALID_PARAMETER);  // nothing left to abort

  ASSERT_EQ(hmiDrawingBoardReq(h, 0, 0, 0, HMI_TOUCH_SOURCE_FINGER), RET_RUNNING);
  sim_touch_scr_event(0, 10, 20, 1);
  ASSERT_EQ(hmiDrawingBoardAbort(h, 0), 0);
  // The queued start event keeps the board part of the request alive, so that it can still be
  // fetched.
  EXPECT_EQ(handle().reqType, zuk::sim::TouchScrCoordAndDrawingBoardReq);
  EXPECT_EQ(result()[2], HMI_TOUCH_EV_DB_START);
  EXPECT_EQ(retrieve().size(), 4u);  // the samples stay
}

// A drag beyond the left edge: the second sample is moved to where the
// stroke crosses it, (0, 30).
TEST_F(DrawingBoard, SampleBeyondTheEdgeIsMovedOntoIt) {
  start();
  sim_touch_scr_event(0, 10, 10, 1);
  sim_touch_scr_event(0, -5, 40, 2);
  const Bytes bytes = retrieve();
  ASSERT_EQ(bytes.size(), 8u);
  // From (10, 10) to (-5, 40) the line meets x = 0 after 10/15 of the way, at y = 10 + 20 = 30.
  // Upwards that is (120 - 30) * 6.4 = 576, or 0x0240.
  EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.end()), (Bytes{0x00, 0xE0, 0x40, 0x02}));
}

TEST_F(DrawingBoard, CancelFlushesTheBoard) {
  start();
  sim_touch_scr_event(0, 10, 20, 1);
  ASSERT_EQ(hmiCancel(h), 0);
  EXPECT_FALSE(drawingBoardHasResult(0));
  // Unlike an abort, a cancel drops the samples along with the event. The board itself stays
  // allocated, since retrieving still succeeds.
  EXPECT_TRUE(retrieve().empty());
}

}  // namespace
