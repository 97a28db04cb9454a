// The ordered list of module error tables behind cvbr_strerror.
#pragma once

#include <cstdint>
#include <span>

#include "utils/common/errtables/err_tables.h"

struct err_table {
  const char* name;
  err2str_table rows;
};

// The 24 module tables in their fixed search order. When two tables hold a
// code, the earlier one's text is the one shown.
std::span<const err_table> err_tables();

// Text of the first row holding `code`, searching `tables` in order; nullptr
// when none does.
const char* err_find(std::span<const err_table> tables, int32_t code);
