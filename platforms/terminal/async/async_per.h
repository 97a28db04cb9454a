// The asynchronous peripheral channels: one object per device turning the
// platform's request/result calls into five operations with fixed answers,
// and the one wait on the union of the channels a caller listens to.
#pragma once

#include <cstdint>

enum async_res_type : int {
  ASYNC_RES_NONE = 0,
  ASYNC_RES_KEY = 1,
  ASYNC_RES_CHAR = 2,
  ASYNC_RES_TOUCH = 3,
  ASYNC_RES_TIMEOUT = 4,
  ASYNC_RES_SIGN_DONE = 5,
  ASYNC_RES_MAGCARD = 6,
  ASYNC_RES_SMC = 7,
  ASYNC_RES_IMG = 8,
};

enum async_mag_track : int {
  ASYNC_ISO_TRACK_1 = 0,
  ASYNC_ISO_TRACK_2 = 1,
  ASYNC_ISO_TRACK_3 = 2,
  ASYNC_MAX_MAG_TRACKS = 3,
};

struct touch_coord {
  std::int16_t x;
  std::int16_t y;
};

struct mag_track {
  async_mag_track track_id;
  char* track;
};

struct bin_data_holder {
  std::uint16_t len;
  std::uint8_t* bin;
};

struct async_res {
  async_res_type type;
  union {
    std::uint8_t key;
    std::uint8_t chr;
    std::uint8_t key_codes[2];
    touch_coord coord;
    mag_track mag_tracks[ASYNC_MAX_MAG_TRACKS];
    bin_data_holder bin;
  } data;
};

// Channel types; each is also the channel's bit in callers' masks.
inline constexpr std::uint32_t ASYNC_KEYBOARD = 1;
inline constexpr std::uint32_t ASYNC_TOUCHSCREEN = 2;
inline constexpr std::uint32_t ASYNC_MAGCARD = 4;
inline constexpr std::uint32_t ASYNC_SMARTCARD = 8;
inline constexpr std::uint32_t ASYNC_BARCODE = 16;
inline constexpr std::uint32_t ASYNC_SIGNATURE = 32;
inline constexpr std::uint32_t ASYNC_TIMERS = 64;

// Answers of the operations.
inline constexpr int ASYNC_REQ_BUSY = 1;
inline constexpr int ASYNC_GET_RESULT = 2;
inline constexpr int ASYNC_GET_KEEP = 3;
inline constexpr int ASYNC_GET_CONSUMED = 4;
inline constexpr int ASYNC_PENDING = 5;
inline constexpr std::int32_t ASYNC_WAIT_TIMEOUT = 5;

inline constexpr int ASYNC_ERR = -34681;
inline constexpr int ASYNC_ERR_OPEN = -34682;
inline constexpr int ASYNC_ERR_NOT_INIT = -34683;
inline constexpr int ASYNC_ERR_NOT_AVAILABLE = -34684;
inline constexpr int ASYNC_ERR_MEMORY = -34685;
inline constexpr int ASYNC_ERR_WAIT = -34686;
inline constexpr int SMC_ERR_NO_CARD = -34690;
inline constexpr int SMC_ERR_POWER_ON = -34691;
inline constexpr int SMC_ERR_ATR = -34692;
inline constexpr int SMC_ERR_REMOVE = -34693;

struct async_per_obj {
  int type;
  const char* name;
  void* priv_data;
  unsigned need_req : 1;
  int (*open)(async_per_obj* self);
  void (*close)(async_per_obj* self);
  int (*req)(async_per_obj* self);
  int (*get)(async_per_obj* self, async_res* res);
  int (*cancel)(async_per_obj* self);
  std::uint32_t (*wait_mask)(async_per_obj* self);
};

// Entry i for 0 <= i <= 6, else null.
async_per_obj* GetAsyncPerObj(int index);
// The first channel of that type, or null.
async_per_obj* GetAsyncPerObjByMask(std::uint32_t type);

// 2 | types with an event << 8, 5 on time-out, 0 when the platform had
// nothing usable, ASYNC_ERR_WAIT on a platform error. A timeout of 0 waits
// for ever, 0xFFFFFFFF checks once.
std::int32_t AsyncResWait(std::uint32_t mask, std::uint32_t timeout);

// Keys that a wait watching only for its cancel key (the network's key
// wait) took from the keypad are kept, in order, for the next wait on the
// keyboard of the screen that is shown: one kept (as the browser knows it),
// and the oldest handed out as a key result (false when none is kept).
void async_hold_key(std::uint8_t key);
bool async_take_held_key(async_res* res);
// Every key typed so far, kept or still queued on the keypad, is dropped:
// a new screen takes only the keys typed while it is shown.
void async_discard_keys();

// One key outside the channels: the mapped key, or an error.
int KeyWait(int timeout);
int ConvertKeyCode(int key);
int LabelToKeyCode(const char* label);
void AsyncTouchSetScroolerCoord();

// 1 when `key` was also the last key, pressed less than 31 ticks ago; the
// press is recorded in any case.
int is_dblclick(int key);
// The raw platform key as the browser knows it (terminal's key mapping,
// double STOP, conversion); remembered as the keyboard's last key.
int map_key_code(int raw);

// Smart-card helpers of the chip flow.
int SmcDetect();
int SmcPowerStatus();
int SmcPowerOn();
int SmcPowerOff();
int SmcWaitCardRemoval();
// Set while a chip card is known to be in the reader.
std::uint8_t& card_is_inserted_flag();
