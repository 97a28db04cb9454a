/*
 * Each key passed to handle_sys_key makes a sound, may feed paper, and goes on to
 * CvbrSysKeyProcess only if the current settings claim it. Those settings, a bit mask and a
 * variant list, sit in one shared state that key_sys_list_set fills and key_sys_list_reset
 * narrows; the same state keeps the last key for key_sys_get.
 */
#include "peripherals/peripheral/sys_keys.h"

#include "browser/cvbr/sys_key.h"
#include "peripherals/audio/audio.h"
#include "peripherals/keypad/keypad.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "platforms/terminal/terminfo/terminal_caps.h"
#include "utils/common/module_state.h"

zuk::Entry<bool(const list_head*, int)> sys_key_in_variants{"sys_key_in_variants",
                                                             [](const list_head*, int) { return false; }};

namespace {

struct sys_key_state {
  std::uint8_t handle_keys = 0;
  list_head* variant_lh = nullptr;
  int last_key = 0;
  void reset() { *this = sys_key_state{}; }
};

sys_key_state& sys_keys() {
  static sys_key_state s;
  return s;
}

const zuk::StateReset reset_sys_keys{"sys_keys", [] { sys_keys().reset(); }};

}  // namespace

void key_sys_list_set(std::uint8_t system_keys, list_head* variant_lh) {
  sys_keys().handle_keys = system_keys;
  sys_keys().variant_lh = variant_lh;
}

// The mask names the bits to keep: with handle_keys at 0x03, a mask of 0x02 leaves menu on and
// cancel off.
void key_sys_list_reset(std::uint8_t exclude_mask) {
  sys_keys().variant_lh = nullptr;
  sys_keys().handle_keys &= exclude_mask;
}

int key_sys_get() { return sys_keys().last_key; }

int handle_sys_key(int key) {
  auto& s = sys_keys();
  bool system = false;
  switch (key) {
    case KEY_MENU:
      audio_sound(ANY_KEY);
      system = (s.handle_keys & SYS_KEY_MENU) != 0;
      break;
    case KEY_LFEED:
      audio_sound(PAPER_FEED_KEY);
      // One empty text line; a feed that fails leaves the paper where it is.
      if (terminal_has_printer() != 0) (void)HmiPrinterTextFeedWait(1);
      break;
    case KEY_CANCEL:
      audio_sound(CANCEL_KEY);
      system = (s.handle_keys & SYS_KEY_CANCEL) != 0;
      break;
    default:
      audio_sound(ANY_KEY);
      system = s.variant_lh != nullptr && sys_key_in_variants(s.variant_lh, key);
      break;
  }
  if (system) CvbrSysKeyProcess(key);
  // Stored whether or not the key was claimed, and after the engine call, so during that call
  // key_sys_get still gives the earlier key.
  s.last_key = key;
  return system ? 1 : 0;
}
