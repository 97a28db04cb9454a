// The barcode channel's call up to the card parsers: the "img" parser's
// "init", which the channel's open runs.
#pragma once

#include "utils/common/entry.h"

// 0 or the command's error; until the parsers install it, -34681 (no such
// command).
extern zuk::Entry<int()> barcode_parser_init;
