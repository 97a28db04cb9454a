/*
 * Turns value references, operations, variants and posted variables of a screen image into
 * run-time records. The byte readers place a cursor, read a view and convert it; the other
 * functions start from views already read. Errors from either stage pass through
 * `rnm_reader_code`. Results are built aside and moved to the output last, so a failure never
 * leaves a half-filled record there.
 */
#include "browser/rnm/rnm_readers.h"

#include <new>

#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/tmlparse/scr_logic_records.h"
#include "varlib/varlib_errors.h"

int rnm_reader_code(int rc) {
  switch (rc) {
    case SCR_ERR_BAD_IMAGE:
      return RNM_ERR_LOADER;
    case SCR_ERR_BAD_OPERATION:
      return RNM_ERR_RUNTIME;
    case VARLIB_ERR_MEMORY:
      return RNM_ERR_MEMORY;
    default:
      return rc;
  }
}

int read_valref(std::span<const uint8_t> buf, std::size_t index, valref* out) {
  ScrCursor c(buf, index);
  auto view = scr_read_valref(c);
  if (!view) return rnm_reader_code(view.error());
  auto ref = scr_valref_record(*view);
  if (!ref) return rnm_reader_code(ref.error());
  *out = std::move(*ref);
  // The cursor counts from the start of `buf`: starting at 40 and ending at 47 gives 7, the amount
  // by which the caller can advance.
  return static_cast<int>(c.pos() - index);
}

int get_valref_len(std::span<const uint8_t> buf, std::size_t offset) {
  return static_cast<int>(scr_valref_size(buf, offset));
}

int fill_binop(std::span<const uint8_t> buf, std::size_t index, binary_op_data* binop) {
  *binop = binary_op_data{};
  ScrCursor c(buf, index);
  auto view = scr_read_binop(c);
  if (!view) return rnm_reader_code(view.error());
  auto rec = scr_binop_record(*view);
  if (!rec) return rnm_reader_code(rec.error());
  *binop = std::move(*rec);
  return static_cast<int>(c.pos() - index);
}

int fill_variants(std::span<const scr_variant_view> views, std::vector<tml_variant>* out) {
  auto list = scr_variant_records(views);
  if (!list) return rnm_reader_code(list.error());
  for (const tml_variant& v : *list) {
    // Counted only after the whole list has converted. The total adds up over calls and returns to
    // zero with the reset of the global record.
    if (v.key != 0) ++rnm_glob->num_of_key_variants;
  }
  *out = std::move(*list);
  return 0;
}

int nextsc_from_view(const scr_nextsc_view& view, NextSc* out) {
  NextSc read;
  // The address is converted before the variants, so a bad address adds nothing to the key count.
  // `out` keeps its old contents on failure.
  auto uri = scr_valref_record(view.uri);
  if (!uri) return rnm_reader_code(uri.error());
  read.uri = std::move(*uri);
  if (const int rc = fill_variants(view.variants, &read.variants); rc < 0) return rc;
  *out = std::move(read);
  return 0;
}

int get_varinfo(std::span<const scr_getvar_view> views, tml_scope* scope, post_vars* pvar) {
  *pvar = post_vars{};
  try {
    post_vars list;
    list.size = static_cast<int>(views.size());
    list.names.reserve(views.size());
    list.formatters.reserve(views.size());
    for (const scr_getvar_view& v : views) {
      if (v.name.empty()) return RNM_ERR_MEMORY;
      list.names.emplace_back(v.name);
      if (!v.format.specified()) {
        // The empty entry keeps both lists in step: if only the second of three variables lacks a
        // format, `formatters` holds text, null, text.
        list.formatters.emplace_back();
        continue;
      }
      auto format = scr_valref_record(v.format);
      if (!format) return rnm_reader_code(format.error());
      // The format is evaluated now, so later changes to the variables it uses do not affect the
      // list.
      auto text = VarlibValref(&*format, scope);
      if (!text) return RNM_ERR_VARLIB;
      list.formatters.emplace_back(text->str());
    }
    *pvar = std::move(list);
    return 0;
  } catch (const std::bad_alloc&) {
    return RNM_ERR_MEMORY;
  }
}
