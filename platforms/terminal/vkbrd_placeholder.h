// Virtual-keyboard entry points for a terminal without the virtual keyboard
// module. Remove vkbrd_placeholder.cpp from the build when the real module
// provides them.
#pragma once

// 0: the virtual keyboard widget is never ready.
int VKbrdReady();

// Copies the fixed text "123456890" into `out` (cut to `size` bytes with its
// NUL); returns 0.
int VKbrdRun(const char* cfg, char* out, int size);
