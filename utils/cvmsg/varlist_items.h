// The four item types of the variable-list message, one processor each.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "utils/cvmsg/varlist.h"

namespace cvmsg {

struct io_var_processor {
  io_variable_type type;
  // Reads the value at the start of `in` (what follows the item's name) and
  // reports the item to `cb` when given. The value's size, or -10004 when it
  // runs past `in`.
  int (*get)(std::span<const std::uint8_t> in, const char* name, variable_process_cb cb, void* user_data);
  // Writes the whole item (type, name, value) at the start of `out`, whose
  // room `size` has already checked. The item's size.
  std::size_t (*set)(std::span<std::uint8_t> out, std::string_view name, const void* value);
  // The room an item needs for a name of `name_len` bytes.
  std::size_t (*size)(std::size_t name_len, const void* value);
};

// Indexed by type.
extern const std::array<io_var_processor, 4> processor_tbl;

// Writes the item's type and its name with a zero byte; their size.
std::size_t common_setter(std::span<std::uint8_t> out, io_variable_type type, std::string_view name);

}  // namespace cvmsg
