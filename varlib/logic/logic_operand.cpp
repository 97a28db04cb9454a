/*
 * Turns a reference into a typed value that conditions and settings can read through one pointer.
 * Constants are pointed to where they lie in the reference, variables are read from the scope, and
 * scripts and expressions are run, with their text kept in the operand. The reference must
 * therefore outlive the operand. A second function renders a resolved operand as text for callers
 * that work on strings.
 */
#include "varlib/logic/logic_operand.h"

#include <cstring>
#include <new>

#include "utils/exp/exp.h"
#include "utils/scripts/scripts.h"
#include "varlib/cast.h"
#include "varlib/logic/valref_buffer.h"
#include "varlib/varlib.h"

void operand_data::set_text(std::string text) {
  own = std::move(text);
  type = TML_VAR_STRING;
  dir = OPERAND_CONSTANT;
  name = nullptr;
  formatter = nullptr;
  // Taken after `own` is assigned, since the assignment may move the characters. Clearing the name
  // and formatter above keeps a former variable from being treated as one.
  data = own.c_str();
}

namespace {

int resolve_variable(const std::string& name, tml_scope* scope, operand_data* out) {
  const tml_variable_type type = VarlibGetType(scope, name.c_str());
  if (type == TML_VAR_ERROR) return VARLIB_ERR_ABSENT;
  auto value = VarlibRead(scope, name.c_str());
  if (!value) return value.error();
  auto formatter = VarlibGetFormatter(scope, name.c_str());
  out->type = type;
  out->dir = OPERAND_VARIABLE;
  // Points into the reference's own string and is not a copy.
  out->name = name.c_str();
  // A failed formatter lookup does not fail the operand; it just counts as having no formatter.
  out->formatter = formatter ? *formatter : nullptr;
  out->data = *value;
  return 0;
}

// A script or an expression runs into the shared buffer; its text is copied
// out at once, as the next resolution overwrites it.
int resolve_call(const valref& ref, tml_scope* scope, operand_data* out) {
  const std::span<char> buffer = varlib_result_claim();
  const int size = static_cast<int>(buffer.size());
  const int rc = ref.type == VALREF_SCRIPT ? script_cmd_line(ref.text.c_str(), buffer.data(), size, scope)
                                           : exp_cmd_line(ref.text.c_str(), buffer.data(), size, scope);
  if (rc < 0) return rc;
  out->set_text(varlib_result_text().str());
  return 0;
}

}  // namespace

// Expects a freshly constructed operand: the constant cases set only type and data and rely on the
// defaults for `dir`, `name` and `formatter`.
int varlib_operand_resolve(const valref& ref, tml_scope* scope, operand_data* out) {
  try {
    switch (ref.type) {
      case VALREF_INT:
        out->type = TML_VAR_INT;
        out->data = &ref.integer;
        return 0;
      case VALREF_OPAQUE:
        out->opaque.length = static_cast<uint16_t>(ref.bytes.size());
        // The cast only fits the non-const field of tml_opaque; the bytes still belong to the
        // reference and must not be written through it.
        out->opaque.bytes = ref.bytes.empty() ? nullptr : const_cast<uint8_t*>(ref.bytes.data());
        out->type = TML_VAR_OPAQUE;
        out->data = &out->opaque;
        return 0;
      case VALREF_DATE:
        out->type = TML_VAR_DATE;
        out->data = &ref.date;
        return 0;
      case VALREF_STRING:
        out->type = TML_VAR_STRING;
        out->data = ref.text.c_str();
        return 0;
      case VALREF_VARNAME:
        return resolve_variable(ref.text, scope, out);
      case VALREF_SCRIPT:
      case VALREF_EXP:
        return resolve_call(ref, scope, out);
      default:
        out->type = TML_VAR_STRING;
        out->data = "";
        return 0;
    }
  } catch (const std::bad_alloc&) {
    return VARLIB_ERR_MEMORY;
  }
}

int varlib_operand_text(const operand_data& op, std::string* out) {
  if (op.type == TML_VAR_STRING) {
    *out = op.data != nullptr ? static_cast<const char*>(op.data) : "";
    return 0;
  }
  const int size = VarlibGetCastSize(op.data, op.type, TML_VAR_STRING, nullptr);
  if (size < 0) return size;
  // Sized by the cast's own measure, then cut at the first null below, so the terminator does not
  // count as part of the text.
  std::string text(static_cast<std::size_t>(size), '\0');
  const int rc = VarlibCastValue(text.data(), size, TML_VAR_STRING, op.data, op.type, nullptr);
  if (rc < 0) return rc;
  text.resize(std::strlen(text.c_str()));
  *out = std::move(text);
  return 0;
}
