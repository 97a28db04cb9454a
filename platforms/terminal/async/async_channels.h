// The channels' private records, shared by the files of the channel table.
#pragma once

#include <cstdint>
#include <deque>

#include "platforms/terminal/async/async_per.h"
#include "platforms/terminal/terminfo/terminal_info.h"

struct kbrd_priv_data {
  std::uint32_t handle = 0;
  bool opened = false;
  KeyMappingMode map_mode = kmapNONE;
  int last_key = 0;
  // Keys kept for the next wait on the keyboard (async_hold_key).
  std::deque<std::uint8_t> held;
};

struct tch_priv_data {
  bool opened = false;
};

struct device_priv_data {
  std::uint32_t handle = 0;
  bool opened = false;
};
using mag_priv_data = device_priv_data;
using smartcard_priv_data = device_priv_data;
using barcode_priv_data = device_priv_data;

struct signcapt_priv_data {
  bool opened = false;
  bool finalized = false;  // the image was taken: nothing more until reopened
  std::uint32_t box_id = 0;  // the platform's drawing board
  std::int16_t x = 0;        // the box on the screen
  std::int16_t y = 0;
  std::int16_t w = 0;
  std::int16_t h = 0;
  int color = 0;
  int capt_size = 0;  // bytes of samples captured
};

struct timers_priv_data {
  std::uint32_t id = 0;
  bool doreq = true;  // no platform timer running
};

// The module's record: every channel's private data.
struct async_state {
  kbrd_priv_data kbrd;
  tch_priv_data tch;
  mag_priv_data mag;
  smartcard_priv_data smc;
  barcode_priv_data barcode;
  signcapt_priv_data sign;
  timers_priv_data timers;
  std::uint8_t card_is_inserted = 0;
  void reset() { *this = async_state{}; }
};
async_state& async_glob();
inline kbrd_priv_data& keyboard_priv() { return async_glob().kbrd; }

// Zeroes the result buffer and points a magnetic or image result into it.
void async_assign_buffs(async_res* res);

// The operations of each device's channel.
#define ASYNC_OPS(dev)                                  \
  int dev##_open(async_per_obj* self);                  \
  void dev##_close(async_per_obj* self);                \
  int dev##_req(async_per_obj* self);                   \
  int dev##_get(async_per_obj* self, async_res* res);   \
  int dev##_cancel(async_per_obj* self);                \
  std::uint32_t dev##_wait_mask(async_per_obj* self);
ASYNC_OPS(kbrd)
ASYNC_OPS(tch)
ASYNC_OPS(mag)
ASYNC_OPS(smc)
ASYNC_OPS(tmr)
ASYNC_OPS(barcode)
ASYNC_OPS(signcapt)
#undef ASYNC_OPS
