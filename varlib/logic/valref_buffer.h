// The store's one result buffer: every resolved reference's text and every
// script's or expression's result is written there, and the next resolution
// overwrites it. Texts handed out carry the buffer's generation, so a stale
// one can be told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "varlib/logic/valref.h"

inline constexpr std::size_t VARLIB_RESULT_BUFFER_SIZE = 32768;

// The whole buffer, for a new result; every text handed out before is stale
// from now on.
std::span<char> varlib_result_claim();
// The NUL-terminated text now in the buffer, as the current result.
valref_text varlib_result_text();
