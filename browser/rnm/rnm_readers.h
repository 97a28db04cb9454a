// Readers of a screen image's elements for the renderer's constructors:
// value references, binary operations, variants and posted variables, kept
// as the records the variable store runs. The bytes are read by the image
// readers of the compiler's side; their codes become the renderer's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "browser/rnm/rnm_nextsc.h"
#include "browser/tmlparse/scr_logic.h"
#include "varlib/logic/compiled_logic.h"
#include "varlib/logic/valref.h"

struct tml_scope;

// The renderer's code for an image reader's: a damaged image -32915, an
// operation code above 10 -32938, memory -32901; others pass unchanged.
int rnm_reader_code(int rc);

// One value reference at byte `index` of `buf`: bytes read, or a negative
// code (-32915 for an unknown type byte or one past the end).
int read_valref(std::span<const uint8_t> buf, std::size_t index, valref* out);
// Its size without reading it: 1 for an unspecified one, 0 for an unknown
// type byte or one that runs past the end.
int get_valref_len(std::span<const uint8_t> buf, std::size_t offset);
// One binary operation: bytes read or a negative code (-32938 for an
// operation code above 10).
int fill_binop(std::span<const uint8_t> buf, std::size_t index, binary_op_data* binop);

// Variants of a next-screen record as run-time records; each variant bound
// to a key is counted in the renderer's record. 0 or a negative code.
int fill_variants(std::span<const scr_variant_view> views, std::vector<tml_variant>* out);

// A next-screen record read by the image readers, as the run time's. 0 or a
// negative code.
int nextsc_from_view(const scr_nextsc_view& view, NextSc* out);

// Posted variables: names with their formats resolved now, as text.
struct post_vars {
  std::vector<std::string> names;
  // Null where the format is unspecified.
  std::vector<std::optional<std::string>> formatters;
  int size = 0;
};

// The list of `views` with each specified format resolved in `scope`.
// 0; -32901 for an empty name or no memory; -32906 when a format cannot be
// resolved. `pvar` is left empty on failure.
int get_varinfo(std::span<const scr_getvar_view> views, tml_scope* scope, post_vars* pvar);
