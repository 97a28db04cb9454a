// The running terminal's model description: key mapping, hardware
// capabilities and the scroll-arrow set its screens use. The platform layer
// fills it once at start-up (terminal_model_init); every other module only
// reads it.
#pragma once

#include <cstdint>

// How the terminal's physical keys map onto browser keys.
enum KeyMappingMode : uint8_t {
  kmapNONE = 0,
  kmap15 = 1,
  kmap15_3function = 2,
  kmap15_2function_1scroll = 3,
  kmap15_4lateral = 4,
  kmap_eftsmart = 5,
  kmap_eft930 = 6,
  kmap_ict = 7,
};

// Capability bits.
inline constexpr uint32_t HW_MAG_READER = 0x0001;
inline constexpr uint32_t HW_SMART_READER = 0x0002;
inline constexpr uint32_t HW_PRINTER = 0x0004;
inline constexpr uint32_t HW_TOUCHSCREEN = 0x0008;
inline constexpr uint32_t HW_IMAGER = 0x0010;
inline constexpr uint32_t HW_FINGERPRINT = 0x0020;
inline constexpr uint32_t HW_RFID = 0x0040;
inline constexpr uint32_t HW_COLOR_SCR = 0x0080;  // high-quality screen
inline constexpr uint32_t HW_SECURED = 0x0100;
inline constexpr uint32_t HW_TRUE_COLOR_SCR = 0x0200;
inline constexpr uint32_t HW_CONTACTLESS = 0x0400;
// Which set of embedded pages fits the screen.
inline constexpr uint32_t HW_EMB_BW = 0x1000;
inline constexpr uint32_t HW_EMB_COLOR_M = 0x2000;
inline constexpr uint32_t HW_EMB_COLOR_L = 0x4000;
inline constexpr uint32_t HW_EMB_COLOR_XL = 0x8000;

// The renderer's three scroll-arrow tables (scrl_config_simple,
// scrl_config_mono, scrl_config_color). Named by number rather than by
// pointer, so that this record needs nothing of the renderer.
enum scrl_config_set : uint8_t {
  SCRL_CONFIG_SIMPLE = 0,
  SCRL_CONFIG_MONO = 1,
  SCRL_CONFIG_COLOR = 2,
};

// One row of one of those tables.
struct scrl_config_ref {
  scrl_config_set set;
  uint8_t row;
};

// Lists always use the list arrows of the simple table, starting at its third row.
inline constexpr scrl_config_ref kListScrolls{SCRL_CONFIG_SIMPLE, 2};

struct terminal_model {
  char model_number[5];  // four digits and NUL; empty until filled
  KeyMappingMode keymap;
  uint32_t capabilities;      // HW_* bits
  uint32_t opt_capabilities;  // HW_IMAGER / HW_FINGERPRINT turned on when present
  scrl_config_set scrolls;    // screen arrows (SCRL_UP, SCRL_DOWN rows of that table)
  scrl_config_ref list_scrolls;
};

// The running terminal; empty (model_number[0] == 0) until the platform
// layer's terminal_model_init runs.
extern terminal_model terminal_info;

// Empties terminal_info, so that the next terminal_model_init fills it again.
void terminal_info_reset();
