// Building value references and resolving them.
#include "varlib/logic/valref.h"

#include <cstring>
#include <new>

#include "varlib/cast.h"
#include "varlib/logic/logic_operand.h"
#include "varlib/logic/valref_buffer.h"
#include "varlib/varlib.h"

int VarlibValrefSet(valref* ref, int type, const void* data, uint16_t size) {
  try {
    valref built;
    switch (type) {
      case VALREF_INT:
        if (data != nullptr) std::memcpy(&built.integer, data, sizeof built.integer);
        break;
      case VALREF_STRING:
      case VALREF_VARNAME:
      case VALREF_SCRIPT:
      case VALREF_EXP:
        if (data != nullptr) built.text = static_cast<const char*>(data);
        break;
      case VALREF_OPAQUE:
        if (data != nullptr && size != 0) {
          const auto* bytes = static_cast<const uint8_t*>(data);
          built.bytes.assign(bytes, bytes + size);
        }
        break;
      case VALREF_DATE:
        if (data != nullptr) std::memcpy(&built.date, data, sizeof built.date);
        break;
      default:
        type = VALREF_UNSPECIFIED;
    }
    built.type = static_cast<valref_type>(type);
    *ref = std::move(built);
    return 0;
  } catch (const std::bad_alloc&) {
    return VARLIB_ERR_MEMORY;
  }
}

void VarlibValrefMove(valref* trg, valref* src) {
  *trg = std::move(*src);
  *src = valref{};
  src->type = VALREF_INT;
}

void VarlibValrefFree(valref* ref) {
  *ref = valref{};
}

zuk::Result<valref_text> VarlibValref(const valref* ref, tml_scope* scope) {
  if (scope == nullptr) return zuk::Error{VARLIB_ERR_SCOPE};
  try {
    operand_data op;
    if (const int rc = varlib_operand_resolve(*ref, scope, &op); rc < 0) return zuk::Error{rc};
    const int size = VarlibGetCastSize(op.data, op.type, TML_VAR_STRING, nullptr);
    if (size < 0) return zuk::Error{size};
    // A longer text would be cut short: a wrong value, not a shorter one.
    if (static_cast<std::size_t>(size) > VARLIB_RESULT_BUFFER_SIZE) return zuk::Error{VARLIB_ERR_FORMATTING};
    const std::span<char> buffer = varlib_result_claim();
    const int rc = VarlibCastValue(buffer.data(), static_cast<int>(buffer.size()), TML_VAR_STRING, op.data,
                                   op.type, nullptr);
    if (rc < 0) return zuk::Error{rc};
    return varlib_result_text();
  } catch (const std::bad_alloc&) {
    return zuk::Error{VARLIB_ERR_MEMORY};
  }
}

zuk::Result<int32_t> VarlibValrefInt(const valref* ref, tml_scope* scope) {
  if (scope == nullptr) return zuk::Error{VARLIB_ERR_SCOPE};
  try {
    operand_data op;
    if (const int rc = varlib_operand_resolve(*ref, scope, &op); rc < 0) return zuk::Error{rc};
    int32_t value = 0;
    const int rc = VarlibCastValue(&value, sizeof value, TML_VAR_INT, op.data, op.type, nullptr);
    if (rc < 0) return zuk::Error{rc};
    return value;
  } catch (const std::bad_alloc&) {
    return zuk::Error{VARLIB_ERR_MEMORY};
  }
}

int VarlibValref2Var(const valref* ref, const char* varname, tml_scope* scope) {
  switch (ref->type) {
    case VALREF_INT:
    case VALREF_STRING:
    case VALREF_OPAQUE:
    case VALREF_DATE:
    case VALREF_SCRIPT:
    case VALREF_EXP:
      break;
    case VALREF_VARNAME:
      if (VarlibExists(scope, ref->text.c_str(), 0) == 0) return VARLIB_ERR_RUNTIME;
      break;
    default:
      return 0;
  }
  try {
    operand_data op;
    if (const int rc = varlib_operand_resolve(*ref, scope, &op); rc < 0) return rc;
    if (VarlibExists(scope, varname, 0) == 0) return VARLIB_ERR_RUNTIME;
    const tml_variable_type target = VarlibGetType(scope, varname);
    if (target == TML_VAR_ERROR) return VARLIB_ERR_RUNTIME;
    void* raw = nullptr;
    const int size = VarlibConvert(op.data, op.type, target, nullptr, &raw);
    const ValueBuffer value(raw);
    if (size < 0) return size;
    const int rc = VarlibWrite(scope, varname, value.get());
    return rc < 0 ? rc : 0;
  } catch (const std::bad_alloc&) {
    return VARLIB_ERR_MEMORY;
  }
}
