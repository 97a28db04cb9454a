// The virtual keyboard as the engine drives it.
#pragma once

#include <cstdint>

// Result bits of vkbrd_run.
inline constexpr int VKBRD_RES_TIMEOUT = 0x4000;
inline constexpr int VKBRD_RES_CHAR = 0x1000;

int vkbrd_init(char* title, char* inp_txt);
void vkbrd_close();
int vkbrd_is_active();
int16_t vkbrd_run();
int vkbrd_clean_dfs();
// Shows the text being edited in the keyboard's edit area. 0 or -33810.
int vkbrd_display_text(char* text);
