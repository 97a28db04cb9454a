// PIN entry on the secure keypad: an offline PIN for the chip card, or a
// DUKPT-encrypted PIN block with its key serial number. The browser never
// sees the PIN itself.
#pragma once

#include <cstdint>

enum pinentry_type : int8_t {
  PINENTRY_EMV = 0,
  PINENTRY_DUKPT = 1,
  PINENTRY_3DES = 2,
  PINENTRY_DUKPT_3DES = 3,
  PINENTRY_DUKPT_LIGHT = 4,
  PINENTRY_DUKPT_L3DES = 5,
};

// The DUKPT types, whose entry gives an encrypted block.
constexpr bool pinentry_is_dukpt(int type) {
  return type == PINENTRY_DUKPT || type == PINENTRY_DUKPT_3DES || type == PINENTRY_DUKPT_LIGHT ||
         type == PINENTRY_DUKPT_L3DES;
}

// What PIN entry answers besides 0.
inline constexpr int PINENTRY_ERR_MUTE = -34550;
inline constexpr int PINENTRY_ERR_EMV = -34551;
inline constexpr int PINENTRY_ERR_REMOVED = -34552;
inline constexpr int PINENTRY_ERR_SEQUENCE = -34553;
inline constexpr int PINENTRY_ERR_CANCELLED = -34554;
inline constexpr int PINENTRY_ERR_TIMEOUT = -34555;
inline constexpr int PINENTRY_ERR_NO_PINPAD = -34556;
inline constexpr int PINENTRY_ERR_FAILED = -34557;
inline constexpr int PINENTRY_ERR_BYPASSED = -34573;

// The account field of the PIN block and the key selector, whose low byte
// (offset 8 of the block) chooses the DUKPT key.
struct pinentry_dukpt_data {
  char account[8];
  int32_t pin_array;
};

union pinentry_specific {
  pinentry_dukpt_data dukpt;
};

struct pinentry_format {
  uint8_t dummy;
};

struct pinentry_config {
  pinentry_type type;
  pinentry_specific specific_data;
  const char* prompt;  // at most 15 characters are shown
  char echo_char;      // shown per digit
  uint8_t first_key_timeout;
  uint8_t inter_key_timeout;
  uint8_t min_chars;
  uint8_t max_chars;
  pinentry_format format;
};

// A DUKPT entry's result, as NUL-terminated lower-case hex digits.
struct pinentry_dukpt_res {
  char pin_smid[21];   // the 10-byte key serial number
  char pin_block[17];  // the 8-byte encrypted PIN block
  int pin_length;      // the digits entered
};

struct pinentry_result {
  pinentry_type type;
  union {
    pinentry_dukpt_res dukpt;
  } data;
};

// Collects a PIN on the platform's secure keypad as `cfg` says, within
// `timeout` seconds (0: no limit of its own, the module's key time-outs end
// it): 0 with `out` filled, or one of the codes above. Types 0, 1 and 3 are
// served; an offline PIN (0) goes from the keypad to the card, whose verdict
// the kernel keeps. The security module is closed on every path.
int PinEntry(pinentry_config* cfg, pinentry_result* out, uint32_t timeout);

// The code PIN entry answers for a security-module or card code: one of
// -34550..-34557, or 0 for a code it does not know.
int process_card_error(int code);
