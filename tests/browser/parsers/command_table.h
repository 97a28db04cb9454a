// A test parser's commands: a table searched by exact name.
#pragma once

#include <cstddef>
#include <cstring>

#include "browser/parsers/card_parser.h"

template <std::size_t N>
card_parser_cmd* command_in(card_parser_cmd (&table)[N], const char* name) {
  for (card_parser_cmd& c : table)
    if (std::strcmp(c.command, name) == 0) return &c;
  return nullptr;
}
