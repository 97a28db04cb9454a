// The compiled logic of a screen image as the records that the variable
// store runs (varlib/logic/compiled_logic.h): the loader's hand-off. The bytes are
// read by the readers of scr_logic.h and scr_valref.h; this only maps their
// views onto owned records.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "browser/tmlparse/scr_logic.h"
#include "utils/common/result.h"
#include "varlib/logic/compiled_logic.h"

// The run time's operation for an image's operation code; SCR_ERR_BAD_OPERATION
// for a code above 10.
zuk::Result<var_operation> scr_var_operation(uint8_t code);

// Records of the views (-33100 when memory fails).
zuk::Result<valref> scr_valref_record(const scr_valref_view& view);
zuk::Result<binary_op_data> scr_binop_record(const scr_binop_view& view);
zuk::Result<std::vector<setvar>> scr_setvar_records(std::span<const scr_setting_view> items);
zuk::Result<std::vector<strtemplate>> scr_strtemplate_records(std::span<const scr_strtemplate_view> items);
zuk::Result<std::vector<tml_variant>> scr_variant_records(std::span<const scr_variant_view> items);

// The variable settings and the string templates of an image (empty when
// the image has none), or the reader's code.
zuk::Result<std::vector<setvar>> scr_load_setvars(std::span<const uint8_t> image);
zuk::Result<std::vector<strtemplate>> scr_load_strtemplates(std::span<const uint8_t> image);
