// Seams for tests of the manager: the clock it compares windows with, and
// the store's answer when it opens a scope. A null hook restores the real
// call; a power cycle restores both.
#pragma once

#include <cstdint>

// 0 with *now set; 1 when "terminal.datetime" cannot be read; -34402 when it
// cannot be converted.
using sm_now_reader = int (*)(uint32_t* now);
using sm_scope_opener = int (*)(const char* id);

void sm_set_now_reader(sm_now_reader reader);
void sm_set_scope_opener(sm_scope_opener opener);
