// Building one screen image: the output buffer, its growth, the header.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/scr_layout.h"
#include "utils/common/result.h"

// Compiles a screen into the parser state's output buffer, after the header
// already written there; returns the screen's ScrType, or a negative code.
using scr_compile_fn = std::function<int(tml_parser_state*)>;

// Runs `compile` into a 32768-byte buffer; when the screen does not fit
// (BXML_ERR_SCREEN_TOO_BIG) the read position and code page go back to where
// the screen started and it is compiled again into a 65536-byte buffer. A
// screen that does not fit that one either fails with BXML_ERR_SCREEN_TOO_BIG:
// its offsets could not be written in 16 bits. BXML_ERR_RUNTIME when a
// buffer cannot be allocated or `compile` returns no screen type. On success
// the header is completed (length, screen type) and the image returned,
// exactly as long as it is. Any other failure of `compile` is returned with
// the read position where it stopped. The parser state's output buffer is
// put back as it was before the call.
zuk::Result<std::vector<uint8_t>> scr_build_image(tml_parser_state* ps, const scr_compile_fn& compile);
