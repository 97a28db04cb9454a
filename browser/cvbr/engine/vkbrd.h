// The virtual keyboard as the engine drives it.
#pragma once

#include <cstdint>

#include "browser/cvbr/engine/vkbrd_config.h"

// Result bits of vkbrd_run.
inline constexpr int VKBRD_RES_TIMEOUT = 0x4000;
inline constexpr int VKBRD_RES_CHAR = 0x1000;

// Opens the keyboard: 0 (also on a terminal without one) or -33810.
int vkbrd_init(char* title, char* inp_txt);
void vkbrd_close();
int vkbrd_is_active();
// An int: the keyboard's codes (-33801 ...) do not fit 16 bits.
int vkbrd_run();
int vkbrd_clean_dfs();
// Shows the text being edited in the keyboard's edit area. 0 or -33806.
int vkbrd_display_text(char* text);
// The configuration of the running terminal's model, or null when it has no
// on-screen keyboard.
const vkbrd_descr* vkbrd_get_config();
// Selects the configuration of the terminal's model; none leaves the
// selection as it was.
void vkbrd_select_config();
// The selected keys' configuration, null before a model with a keyboard.
const vkbrd_config* vkbrd_current_config();
