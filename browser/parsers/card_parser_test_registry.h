// For tests only: parsers that tests register, searched after the built-in
// ones (a power cycle forgets them). The browser never includes this.
#pragma once

#include "browser/parsers/card_parser.h"

// Registers `parser` after those registered before; it must outlive its use.
void card_parser_register(const card_parser* parser);
