// The key configuration "key.cfg": where the secure area keeps the
// browser's key.
#pragma once

#include <cstdint>
#include <string_view>

struct key_cfg {
  int32_t sarea_id = 0;
  int32_t us_number = 0;
  int32_t bank_id = 0;
};

// Entries "NAME:value;" with bytes below 33 skipped after each ':' and ';';
// names and values cut to 64 characters, values read as decimal integers.
// Reading stops at the first unknown name or at the end of the text.
key_cfg key_cfg_parse(std::string_view text);
