// Display, keyboard and touch channels (hmi*).
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/hmi_op.h"
#include "platforms/simulator/simulation/api/platform_errors.h"

// Display and keyboard handles are 0..5.
inline constexpr std::uint32_t HMI_HANDLE_COUNT = 6;

inline constexpr std::int16_t HMI_ERR_DEVICE_TYPE = -4614;
inline constexpr std::int16_t HMI_ERR_DEVICE_INCOMPATIBLE = -4615;
inline constexpr std::int16_t HMI_ERR_OPTIC = -4624;
inline constexpr std::int16_t HMI_ERR_COORDS = -4634;

// Sub-channels of a handle.
inline constexpr std::uint32_t HMI_CH_DISPLAY = 0x1;
inline constexpr std::uint32_t HMI_CH_KEYBOARD = 0x2;
inline constexpr std::uint32_t HMI_CH_TOUCH = 0x8;
inline constexpr std::uint32_t HMI_CH_WINDOW = 0x80000000;  // refused

// Colour look-up tables.
enum hmiLutType_t : std::uint32_t { HMI_LUT_TYPE_CURRENT = 0, HMI_LUT_TYPE_1_BPP = 1, HMI_LUT_TYPE_8_BPP = 2 };

struct hmiLut_t {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

struct hmiLutGet_t {
  hmiLutType_t type;
  hmiLut_t lut[256];
};
static_assert(sizeof(hmiLutGet_t) == 772);

// The output configuration of a channel. The canvas and context are
// pointers; the value 1 written with their field bit selects the channel's
// own.
struct hmiOutputConfig_t {
  std::uint32_t fields;  // HMI_OUTPUT_CONFIG_* bits being written
  std::uint32_t errorField;
  std::uint32_t deviceType;
  std::uint32_t deviceId;
  std::uint32_t contrast;
  std::uint32_t backlight;  // 0..100
  std::uint32_t wx;
  std::uint32_t wy;
  std::uint32_t wwidth;
  std::uint32_t wheight;
  Canvas* wcanvas;
  GC* wgraphicContext;
};
inline constexpr std::uint32_t HMI_OUTPUT_CONFIG_CANVAS = 0x40;
inline constexpr std::uint32_t HMI_OUTPUT_CONFIG_GC = 0x80;
inline constexpr std::uint32_t HMI_OUTPUT_CONFIG_BACKLIGHT = 0x200;

enum hmiBpp_t : std::uint32_t { HMI_BPP_1 = 0, HMI_BPP_8 = 1 };

struct hmiBppInfo_t {
  std::uint32_t hmi_supported;  // 1, or 3 with 8-bit modes
  std::uint32_t dev_supported;
  hmiBpp_t current;
};

enum hmiDynamicConfig_t : std::uint32_t { HMI_TOUCH_1_RESOLUTION = 11 };

struct hmiDynamicConfigResolution {
  std::uint32_t x_dimension;
  std::uint32_t y_dimension;
};

// Alphanumeric text settings of a channel.
struct hmiADConfig_t {
  std::uint32_t fields;
  std::uint32_t fontID;
};
inline constexpr std::uint32_t HMI_AD_CURRENT_FONT = 0xFFFFFFFF;
inline constexpr char HMI_DISPLAY_NEXT_CHARACTER = 1;
inline constexpr std::uint16_t HMI_AD_ALL_LINES = 0xFFFF;

using hmiColor_t = Color;

struct hmiWndPosition_t {
  std::uint32_t x;
  std::uint32_t y;
  std::uint32_t width;
  std::uint32_t height;
};

// Beeps: lengths, then tones.
inline constexpr std::uint32_t HMI_BEEP_CLICK = 0xFFFFFF11;
inline constexpr std::uint32_t HMI_BEEP_SHORT = 0xFFFFFF12;
inline constexpr std::uint32_t HMI_BEEP_LONG = 0xFFFFFF13;
inline constexpr std::uint32_t HMI_BEEP_FOREVER = 0xFFFFFF14;
inline constexpr std::uint32_t HMI_BEEP_LOW = 0xFFFFFF01;
inline constexpr std::uint32_t HMI_BEEP_MIDTONE = 0xFFFFFF02;
inline constexpr std::uint32_t HMI_BEEP_HIGH = 0xFFFFFF03;

// Key codes.
inline constexpr std::uint8_t HMI_KEY_ENTER = 0x3A;
inline constexpr std::uint8_t HMI_KEY_CLEAR = 0x3B;
inline constexpr std::uint8_t HMI_KEY_00_PT = 0x3C;
inline constexpr std::uint8_t HMI_KEY_BCKSP = 0x3D;
inline constexpr std::uint8_t HMI_KEY_SYS = 0x3E;
inline constexpr std::uint8_t HMI_KEY_PAPER_FEED = 0x3F;
inline constexpr std::uint8_t HMI_KEY_F1 = 0x40;

// Touch events of the results.
enum hmiTouchEventTypes_t : std::uint16_t {
  HMI_TOUCH_EV_DOWN = 0,
  HMI_TOUCH_EV_UP = 1,
  HMI_TOUCH_EV_DB_START = 2,
  HMI_TOUCH_EV_DB_END = 3,
  HMI_TOUCH_EV_DB_OUT_OF_BUF = 4,
  HMI_TOUCH_EV_CAL_START = 5,
  HMI_TOUCH_EV_CAL_PT1 = 6,
  HMI_TOUCH_EV_CAL_PT2 = 7,
  HMI_TOUCH_EV_CAL_PT3 = 8,
  HMI_TOUCH_EV_CAL_PT4 = 9,
  HMI_TOUCH_EV_VER_PT1 = 10,
  HMI_TOUCH_EV_VER_PT2 = 11,
  HMI_TOUCH_EV_VER_PT3 = 12,
  HMI_TOUCH_EV_CAL_OK = 13,
};

// Result sizes in the caller's buffer (little-endian, packed).
inline constexpr std::uint32_t HMI_KEY_RESULT_SIZE = 5;
inline constexpr std::uint32_t HMI_TOUCH_COORD_RESULT_SIZE = 10;
inline constexpr std::uint32_t HMI_TOUCH_CALIB_RESULT_SIZE = 6;
inline constexpr std::uint32_t HMI_TOUCH_DRAWBD_RESULT_SIZE = 14;

enum hmiTouchMode_t : std::uint32_t { HMI_TOUCH_MODE_SINGLE = 0 };
enum hmiTouchSource_t : std::uint32_t {
  HMI_TOUCH_SOURCE_FINGER = 0,
  HMI_TOUCH_SOURCE_PEN = 1,
  HMI_TOUCH_SOURCE_PEN_FINGER = 2,
};

struct hmiTouchPoint_t {
  std::uint32_t x;
  std::uint32_t y;
};

struct hmiTouchConfig_t {
  std::uint32_t fields;
  std::uint32_t deviceType;
  hmiTouchMode_t touchMode;
  std::uint32_t touchUpEvent;
  hmiTouchSource_t touchSource;
  std::uint32_t isFingerAvailable;
  std::uint32_t isPenAvailable;
  std::uint32_t fingerCalibrationNeeded;
  std::uint32_t penCalibrationNeeded;
  std::uint8_t numOfPoints;  // calibration points in use
  hmiTouchPoint_t calibPoints[4];
};

// Handles.
std::int16_t hmiOpen(const char* channelName, std::uint32_t* phandle);
std::int16_t hmiOpenShared(const char* channelName, std::uint32_t* phandle, std::uint32_t subChannels,
                           hmiWndPosition_t* wndPosition);
std::int16_t hmiClose(std::uint32_t handle);

// Output configuration.
std::int16_t hmiOutputConfigRead(std::uint32_t handle, hmiOutputConfig_t* config);
std::int16_t hmiOutputConfigWrite(std::uint32_t handle, hmiOutputConfig_t* config);

// Graphic output: whole screens, pixels, blocks and the colour depth.
std::int16_t hmiGraphicDataWrite(std::uint32_t handle, const void* source, std::uint32_t x, std::uint32_t y,
                                 std::uint32_t width, std::uint32_t height);
std::int16_t hmiGraphicDataRead(std::uint32_t handle, void* dest, std::uint32_t x, std::uint32_t y,
                                std::uint32_t width, std::uint32_t height);
std::int16_t hmiGraphicWrite(std::uint32_t handle);
std::int16_t hmiGraphicPixelSet(std::uint32_t handle, std::uint32_t x, std::uint32_t y, Color color,
                                std::uint8_t update);
std::int16_t hmiGraphicPixelFill(std::uint32_t handle, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                 std::uint32_t height, Color color, std::uint8_t update);
std::int16_t hmiGraphicBLTWrite(std::uint32_t handle, std::uint32_t dst_x, std::uint32_t dst_y, const void* src_ptr,
                                std::uint32_t src_width, std::uint32_t src_height, std::uint32_t src_x,
                                std::uint32_t src_y, std::uint32_t cpy_width, std::uint32_t cpy_height,
                                std::uint8_t log_operator, std::uint8_t update);
std::int16_t hmiGraphicBLTRead(std::uint32_t handle, void* dst_ptr, std::uint32_t dst_width, std::uint32_t dst_height,
                               std::uint32_t dst_x, std::uint32_t dst_y, std::uint32_t src_x, std::uint32_t src_y,
                               std::uint32_t cpy_width, std::uint32_t cpy_height, std::uint8_t log_operator);
std::int16_t hmiGraphicBppSet(std::uint32_t handle, hmiBpp_t bpp);
std::int16_t hmiGraphicBppGetInfo(std::uint32_t handle, hmiBppInfo_t* bpp_info_p);
// The handle is the screen number (0 or 1).
std::int16_t hmiGraphicLutGet(std::uint32_t handle, hmiLutType_t type, hmiLutGet_t* lut_get_ptr);
std::int16_t hmiCfgAccess(std::uint8_t mode, hmiDynamicConfig_t type, std::uint16_t length, void* pBuffer);
std::int16_t hmiBeep(std::uint32_t handle, std::uint32_t length, std::uint32_t type);
std::int16_t hmiSoundVolume(std::uint32_t handle, std::uint32_t volume);

// Alphanumeric text.
std::int16_t hmiADFont(std::uint32_t handle, const void* font);
std::int16_t hmiADConfigRead(std::uint32_t handle, hmiADConfig_t* config);
std::int16_t hmiADConfigWrite(std::uint32_t handle, hmiADConfig_t* config);
std::int16_t hmiADAutoCentre(std::uint32_t handle, std::uint8_t activate);
std::int16_t hmiADSetForegroundColor(std::uint32_t handle, hmiColor_t color);
std::int16_t hmiADSetBackgroundColor(std::uint32_t handle, hmiColor_t color);
std::int16_t hmiADClearLine(std::uint32_t handle, std::uint16_t line);
// line and column count cells, or pixels when their top byte is non-zero.
std::int16_t hmiADDisplayText(std::uint32_t handle, std::uint32_t line, std::uint32_t column, const char* text);

// Keyboard and touch requests and results.
std::int16_t hmiKeyReq(std::uint32_t handle);
std::int16_t hmiTouchCoordReq(std::uint32_t handle);
std::int16_t hmiTouchAutoCoordReq(std::uint32_t handle);
std::int16_t hmiTouchAutoCoordStop(std::uint32_t handle);
std::int16_t hmiTouchCalibReq(std::uint32_t handle, std::uint8_t calibMode);
std::int16_t hmiTouchConfigRead(std::uint32_t handle, hmiTouchConfig_t* config);
std::int16_t hmiTouchConfigWrite(std::uint32_t handle, hmiTouchConfig_t* config);
// 0 when the handle's request has its result, RET_RUNNING while it waits,
// ERR_UNAVAILABLE when nothing was requested.
std::int16_t hmiResultCheck(std::uint32_t handle);
std::int16_t hmiResultGet(std::uint32_t handle, std::uint32_t resultLength, void* resultData);
std::int16_t hmiCancel(std::uint32_t handle);
// The signature drawing board: one board, box 0, within a rectangle of the
// touch screen.
enum hmiTouchCaptureMode_t : std::uint32_t {
  HMI_TOUCH_CAPTURE_NONE = 0,       // ink only, nothing recorded
  HMI_TOUCH_CAPTURE_DOWN_ONLY = 1,  // pen-down samples and a pen-up marker a lift
  HMI_TOUCH_CAPTURE_DOWN_UP = 2,    // refused
};

enum hmiTouchOutputFormat_t : std::uint32_t {
  HMI_TOUCH_FORMAT_RAW_4 = 0,  // 4 bytes a sample; the only one given out
  HMI_TOUCH_FORMAT_ASCII_3 = 1,
  HMI_TOUCH_FORMAT_BINARY_2 = 2,
};

struct hmiTouchDrawBdConfig_t {
  hmiWndPosition_t wndPosition;  // the box, in display pixels
  std::uint32_t color;           // not used: the ink is black
  std::uint32_t maxBufSize;      // sample bytes that end the capture; 0: no limit
  std::uint32_t autoStopTimeout;
  std::uint32_t filterLevel;
  hmiTouchCaptureMode_t captureMode;
};

std::int16_t hmiDrawingBoardAlloc(std::uint32_t handle, hmiTouchDrawBdConfig_t* pConfig, std::uint32_t* pBoxId);
std::int16_t hmiDrawingBoardDealloc(std::uint32_t handle, std::uint32_t boxId);
// RET_RUNNING once requested; the start, end and buffer-full events come as
// the handle's results. Both time-outs are ignored.
std::int16_t hmiDrawingBoardReq(std::uint32_t handle, std::uint32_t boxId, std::uint32_t preTouchTimeout,
                                std::uint32_t overallTimeout, hmiTouchSource_t touchSource);
std::int16_t hmiDrawingBoardStop(std::uint32_t handle, std::uint32_t boxId);
std::int16_t hmiDrawingBoardAbort(std::uint32_t handle, std::uint32_t boxId);
// Every recorded sample in `format` (offset 0 only); the samples stay.
std::int16_t hmiDrawingBoardRetrieve(std::uint32_t handle, std::uint32_t boxId, std::uint8_t* pCaptureBuf,
                                     std::uint32_t bufSize, hmiTouchOutputFormat_t format, std::uint32_t offset,
                                     std::uint32_t* pCaptureSize);

// Waits for a key for `timeout` ticks (0: for ever): 0 with the key, 1 when
// none came.
std::int16_t hmiKeyWait(std::uint32_t handle, std::uint8_t* keyBuffer, std::uint32_t timeout);
