/*
 * Converts between store variables and message items through one table of function pairs. Senders
 * index it by the store's type and readers by the item's type, each checking the index against the
 * table's size first.
 */
#include "browser/parsers/pam/pam_convert.h"

#include "varlib/varlib.h"

namespace {

int put(varlist_writer& writer, std::span<std::uint8_t> message, const char* name, io_variable_type type,
        const void* value) {
  // Writing at the writer's last offset is what makes each call append after the item before it.
  return writer.put(message, writer.last_offset(), name, type, value);
}

// A variable without a value goes as its type's empty value.
int tml2oe_integer(varlist_writer& writer, std::span<std::uint8_t> message, const char* name, const void* value) {
  const std::int32_t number = value != nullptr ? *static_cast<const std::int32_t*>(value) : 0;
  return put(writer, message, name, IO_VAR_INT, &number);
}

int tml2oe_string(varlist_writer& writer, std::span<std::uint8_t> message, const char* name, const void* value) {
  const char* text = value != nullptr ? static_cast<const char*>(value) : "";
  // A string goes as the address of its pointer, whereas the other types pass the address of the
  // value itself.
  return put(writer, message, name, IO_VAR_STRING, &text);
}

int tml2oe_opaque(varlist_writer& writer, std::span<std::uint8_t> message, const char* name, const void* value) {
  static constexpr tml_opaque kNoBytes{0, nullptr};
  return put(writer, message, name, IO_VAR_OPAQUE, value != nullptr ? value : &kNoBytes);
}

int tml2oe_datetime(varlist_writer& writer, std::span<std::uint8_t> message, const char* name, const void* value) {
  static constexpr tml_datetime kNoDate{};
  return put(writer, message, name, IO_VAR_DATE, value != nullptr ? value : &kNoDate);
}

// The store converts when the variable is of another type.
template <tml_variable_type Type>
int oe2tml(tml_scope* scope, const char* name, const void* value) {
  // The type is a template parameter so that each instance fits the table's plain function
  // pointer.
  return VarlibCast(scope, name, value, Type, nullptr, 0);
}

}  // namespace

namespace pam {

// Rows are found by position, not by their field member, so their order must follow the type
// numbers; a misplaced row would convert values as the wrong type.
const std::array<var_cnv, 4> var_cnv_list{{
    {IO_VAR_INT, tml2oe_integer, oe2tml<TML_VAR_INT>},
    {IO_VAR_STRING, tml2oe_string, oe2tml<TML_VAR_STRING>},
    {IO_VAR_OPAQUE, tml2oe_opaque, oe2tml<TML_VAR_OPAQUE>},
    {IO_VAR_DATE, tml2oe_datetime, oe2tml<TML_VAR_DATE>},
}};

}  // namespace pam
