// The texts of the message service: a sent message decoded line by line,
// and values made readable.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "utils/cvmsg/varlist.h"

namespace zuk::sim {

inline constexpr char kOpaqFormatter[] = "hex";
inline constexpr char kDateFormatter[] = "YYYY-MM-DD hh:mm:ss";

// `head`, then one line per variable of the `length` bytes of the 512-byte
// `msg`. *decoded is false when the bytes are no variable-list message (or
// longer than 512): the text then holds what came before the fault.
QString amg_sent_text(const QString& head, const std::uint8_t* msg, std::uint32_t length, bool* decoded);

// An opaque value's hex text of 97 characters or more goes below its line's
// head, in lines of 96; any other value is quoted.
QString amg_beautify(QString value, io_variable_type type);

// A value of the store's type `from` as text (through `formatter`), or
// nothing when it does not convert.
std::optional<QString> amg_value_text(const void* value, int from, const char* formatter);

}  // namespace zuk::sim
