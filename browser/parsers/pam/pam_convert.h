// Variables of the store as items of the variable-list message and back, one
// row per store type (the item's type has the same number).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "utils/cvmsg/varlist.h"
#include "varlib/varlib_types.h"

namespace pam {

struct var_cnv {
  io_variable_type field;
  // Appends the variable `name` of value `value` (as the store hands it; null
  // for none) to `message`: the new end, or the codec's negative code.
  int (*tml2oe)(varlist_writer& writer, std::span<std::uint8_t> message, const char* name, const void* value);
  // Writes the item's value (as the codec hands it) into the variable
  // `name`: the store's result.
  int (*oe2tml)(tml_scope* scope, const char* name, const void* value);
};

extern const std::array<var_cnv, 4> var_cnv_list;

}  // namespace pam
