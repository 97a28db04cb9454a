// The keyboard channel and the blocking key wait.
#include <cstddef>

#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/terminal/async/async_channels.h"
#include "utils/common/byte_order.h"

namespace {

bool has_keypad() { return terminal_info.keymap != kmapNONE; }

// More keys than anyone types ahead of a page; beyond them the oldest go.
constexpr std::size_t kHeldKeysMax = 32;

// AsyncResWait's time-out that looks once without waiting.
constexpr std::uint32_t kCheckOnce = 0xFFFFFFFF;

}  // namespace

void async_hold_key(std::uint8_t key) {
  auto& held = keyboard_priv().held;
  if (held.size() == kHeldKeysMax) held.pop_front();
  held.push_back(key);
}

bool async_take_held_key(async_res* res) {
  auto& held = keyboard_priv().held;
  if (held.empty()) return false;
  res->type = ASYNC_RES_KEY;
  res->data.key_codes[0] = held.front();
  res->data.key_codes[1] = held.front();
  held.pop_front();
  return true;
}

void async_discard_keys() {
  auto& kb = keyboard_priv();
  kb.held.clear();
  if (!kb.opened) return;
  // A request, a look at the keypad so that every key pressed by now is
  // queued (the simulator queues keys only when it looks), then the
  // request's cancel, which empties the queue.
  if (hmiKeyReq(kb.handle) == RET_RUNNING) {
    (void)AsyncResWait(ASYNC_KEYBOARD, kCheckOnce);
    (void)hmiCancel(kb.handle);
  }
  if (async_per_obj* ch = GetAsyncPerObjByMask(ASYNC_KEYBOARD)) ch->need_req = 1;
}

int kbrd_open(async_per_obj*) {
  auto& kb = keyboard_priv();
  if (kb.opened) return 0;
  if (!has_keypad()) return 0;
  if (hmiOpenShared("DEFAULT", &kb.handle, 2, nullptr) != 0) return ASYNC_ERR_OPEN;
  kb.opened = true;
  return 0;
}

void kbrd_close(async_per_obj*) {
  auto& kb = keyboard_priv();
  if (kb.opened) hmiClose(kb.handle);
  kb.opened = false;
}

int kbrd_req(async_per_obj* self) {
  auto& kb = keyboard_priv();
  if (!kb.opened) {
    if (const int rc = kbrd_open(self); rc != 0) return rc;
    if (!kb.opened) return 0;  // no keypad: nothing to request
  }
  const int rc = hmiKeyReq(kb.handle);
  if (rc == 0 || rc == RET_RUNNING) return ASYNC_PENDING;
  if (rc == ERR_BUSY) return ASYNC_REQ_BUSY;
  return ASYNC_ERR;
}

int kbrd_get(async_per_obj* self, async_res* res) {
  auto& kb = keyboard_priv();
  if (!kb.opened) {
    if (const int rc = kbrd_open(self); rc != 0) return rc;
    if (!kb.opened) return 0;
  }
  std::uint8_t result[HMI_KEY_RESULT_SIZE + 1] = {};
  const int rc = hmiResultGet(kb.handle, 6, result);
  if (rc == RET_RUNNING) return ASYNC_PENDING;
  if (rc != 0 || zuk::le::read16(result, 0) != 0) return ASYNC_ERR;
  res->type = ASYNC_RES_KEY;
  const auto key = static_cast<std::uint8_t>(map_key_code(result[4]));
  res->data.key_codes[0] = key;
  res->data.key_codes[1] = key;
  return ASYNC_GET_RESULT;
}

// The keys pressed by now, queued on the keypad, are held before a cancel
// that would empty the queue: a touch, a card or a timer that answers a
// wait first, or the network's key wait as it ends, loses none of the keys
// typed on the screen. The one place that keeps them.
void hold_queued_keys(kbrd_priv_data& kb) {
  if (hmiKeyReq(kb.handle) != RET_RUNNING) return;
  (void)AsyncResWait(ASYNC_KEYBOARD, kCheckOnce);
  std::uint8_t result[HMI_KEY_RESULT_SIZE + 1] = {};
  while (hmiResultGet(kb.handle, sizeof result, result) == 0 && zuk::le::read16(result, 0) == 0) {
    async_hold_key(static_cast<std::uint8_t>(map_key_code(result[4])));
    if (hmiKeyReq(kb.handle) != RET_RUNNING) return;
  }
}

int kbrd_cancel(async_per_obj* self) {
  auto& kb = keyboard_priv();
  if (kb.opened) hold_queued_keys(kb);
  if (kb.opened && hmiCancel(kb.handle) != 0) return ASYNC_ERR;
  self->need_req = 1;
  return 0;
}

std::uint32_t kbrd_wait_mask(async_per_obj*) { return 4; }

int KeyWait(int timeout) {
  auto& kb = keyboard_priv();
  if (!kb.opened) return ASYNC_ERR_NOT_INIT;
  std::uint8_t key = 0;
  const int rc = hmiKeyWait(kb.handle, &key, static_cast<std::uint32_t>(timeout));
  if (rc == 1) return ASYNC_ERR_NOT_AVAILABLE;
  if (rc != 0) return ASYNC_ERR;
  return map_key_code(key);
}
