// System keys: menu, paper feed, cancel, and keys that the current page
// declares; each press sounds and a system key goes to the engine.
#pragma once

#include <cstdint>

#include "utils/common/entry.h"
#include "utils/common/list.h"

// bits of handle_keys
inline constexpr std::uint8_t SYS_KEY_CANCEL = 0x01;
inline constexpr std::uint8_t SYS_KEY_MENU = 0x02;

void key_sys_list_set(std::uint8_t system_keys, list_head* variant_lh);
void key_sys_list_reset(std::uint8_t exclude_mask);
int key_sys_get();
// 1 when `key` was a system key (and was passed to the engine), else 0.
int handle_sys_key(int key);

// Whether the page's variant list holds `key` as a variant key; the
// variable logic, which owns variants, installs it (fallback: no).
extern zuk::Entry<bool(const list_head* variant_lh, int key)> sys_key_in_variants;
