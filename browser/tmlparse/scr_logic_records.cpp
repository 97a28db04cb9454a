/*
 * Maps the readers' views of compiled logic onto the variable store's records. They are built from
 * the inside out: value references, then binary operations, then settings, templates or variants,
 * with nested settings and getvars stored inside their parent. NEXT and END are dropped, because
 * the vectors carry order and nesting. The first failure ends the mapping and its code goes to the
 * caller; a failed allocation inside the try blocks becomes VARLIB_ERR_MEMORY.
 */
#include "browser/tmlparse/scr_logic_records.h"

#include <iterator>
#include <new>
#include <string>

#include "varlib/varlib_errors.h"

namespace {

using zuk::Error;

// Image operation codes 0 to 10, in the run time's numbering.
constexpr var_operation kOperations[] = {
    SETVAR_SET,  SETVAR_PLUS,     SETVAR_MINUS, SETVAR_FORMAT,       SETVAR_ITEM,    SETVAR_NUMBER,
    VAROP_EQUAL, VAROP_NOT_EQUAL, VAROP_LESS,   VAROP_LESS_OR_EQUAL, VAROP_CONTAINS,
};
// The table is indexed by the image code, so its order must follow scr_op. This catches a wrong
// size but not a wrong order: code 6, SCR_OP_EQUAL, has to find VAROP_EQUAL at index 6.
static_assert(std::size(kOperations) == SCR_OP_MAX + 1);

// Runs inside the try block of scr_setvar_records, which turns a std::bad_alloc from the
// assignments here into an error code.
zuk::Result<setvar> setting_record(uint8_t kind, const scr_binop_view& bop, std::string_view target) {
  auto op = scr_binop_record(bop);
  if (!op) return Error{op.error()};
  setvar sv;
  sv.type = kind == SCR_ITEM_CONDITION ? SETVAR_CONDITION : SETVAR_SETVAR;
  sv.bop = std::move(*op);
  sv.varname = target;
  return sv;
}

}  // namespace

zuk::Result<var_operation> scr_var_operation(uint8_t code) {
  if (code > SCR_OP_MAX) return Error{SCR_ERR_BAD_OPERATION};
  return kOperations[code];
}

// Passes a pointer that suits the type: to the number or date inside the view, to raw bytes with
// their size, to text with size 0, or null for an unspecified value. Text relies on the 0 byte
// behind it, so a view cut from the middle of a string must not be passed in.
zuk::Result<valref> scr_valref_record(const scr_valref_view& view) {
  const void* data = nullptr;
  uint16_t size = 0;
  switch (view.type) {
    case VALREF_INT:
      data = &view.integer;
      break;
    case VALREF_OPAQUE:
      data = view.bytes.data();
      // The cast loses nothing for values read from an image, which is at most 65535 bytes long.
      size = static_cast<uint16_t>(view.bytes.size());
      break;
    case VALREF_DATE:
      data = &view.date;
      break;
    case VALREF_UNSPECIFIED:
      break;
    default:
      data = view.text.data();  // the cursor's texts are followed by their 0 byte
  }
  valref ref;
  if (const int rc = VarlibValrefSet(&ref, view.type, data, size); rc < 0) return Error{rc};
  return ref;
}

zuk::Result<binary_op_data> scr_binop_record(const scr_binop_view& view) {
  auto op = scr_var_operation(view.op);
  if (!op) return Error{op.error()};
  auto lo = scr_valref_record(view.lo);
  if (!lo) return Error{lo.error()};
  auto ro = scr_valref_record(view.ro);
  if (!ro) return Error{ro.error()};
  try {
    binary_op_data bop;
    bop.op = *op;
    bop.lo = std::move(*lo);
    bop.ro = std::move(*ro);
    bop.formatter = view.formatter;
    return bop;
  } catch (const std::bad_alloc&) {
    return Error{VARLIB_ERR_MEMORY};
  }
}

zuk::Result<std::vector<setvar>> scr_setvar_records(std::span<const scr_setting_view> items) {
  try {
    std::vector<setvar> list;
    for (const scr_setting_view& item : items) {
      auto sv = setting_record(item.kind, item.bop, item.target);
      if (!sv) return Error{sv.error()};
      for (const scr_setvar_view& nested : item.nested) {
        // Nested settings have no kind byte in the image, so their kind is supplied here.
        auto inner = setting_record(SCR_ITEM_SETVAR, nested.bop, nested.target);
        if (!inner) return Error{inner.error()};
        sv->setvars.push_back(std::move(*inner));
      }
      list.push_back(std::move(*sv));
    }
    return list;
  } catch (const std::bad_alloc&) {
    return Error{VARLIB_ERR_MEMORY};
  }
}

zuk::Result<std::vector<strtemplate>> scr_strtemplate_records(std::span<const scr_strtemplate_view> items) {
  try {
    std::vector<strtemplate> list;
    for (const scr_strtemplate_view& item : items) {
      strtemplate t;
      t.varname = item.target;
      t.formatter = item.text;
      for (const scr_getvar_view& g : item.getvars) {
        auto format = scr_valref_record(g.format);
        if (!format) return Error{format.error()};
        getvar gv;
        gv.name = g.name;
        gv.format = std::move(*format);
        t.getvar_list.push_back(std::move(gv));
      }
      list.push_back(std::move(t));
    }
    return list;
  } catch (const std::bad_alloc&) {
    return Error{VARLIB_ERR_MEMORY};
  }
}

zuk::Result<std::vector<tml_variant>> scr_variant_records(std::span<const scr_variant_view> items) {
  try {
    std::vector<tml_variant> list;
    for (const scr_variant_view& item : items) {
      auto bop = scr_binop_record(item.bop);
      if (!bop) return Error{bop.error()};
      auto uri = scr_valref_record(item.uri);
      if (!uri) return Error{uri.error()};
      auto timeout = scr_valref_record(item.timeout);
      if (!timeout) return Error{timeout.error()};
      tml_variant v;
      v.bop = std::move(*bop);
      // Keeps the bit pattern: 0xFFFFFFFF becomes -1, and 0 for no key stays 0.
      v.key = static_cast<int32_t>(item.key);
      v.uri = std::move(*uri);
      v.timeout = std::move(*timeout);
      list.push_back(std::move(v));
    }
    return list;
  } catch (const std::bad_alloc&) {
    return Error{VARLIB_ERR_MEMORY};
  }
}

// An image without the section yields an empty vector, but a bad header is an error even then.
zuk::Result<std::vector<setvar>> scr_load_setvars(std::span<const uint8_t> image) {
  auto items = scr_read_settings(image);
  if (!items) return Error{items.error()};
  return scr_setvar_records(*items);
}

zuk::Result<std::vector<strtemplate>> scr_load_strtemplates(std::span<const uint8_t> image) {
  auto items = scr_read_strtemplates(image);
  if (!items) return Error{items.error()};
  return scr_strtemplate_records(*items);
}
