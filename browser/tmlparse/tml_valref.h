// An attribute value as the compiler reads it from a document, before it is
// written into a screen image as a value reference.
#pragma once

#include <cstdint>
#include <cstring>

enum tml_valref_type : uint8_t {
  tml_valref_int = 0,
  tml_valref_string = 1,
  tml_valref_opaque = 2,
  tml_valref_var = 9,      // a variable name (the text after "tmlvar:")
  tml_valref_script = 11,  // a script call (the text after "func:")
  tml_valref_exp = 12,     // an expression (the text after "exp:")
  tml_valref_unspecified = 20,
};

// `data` points at the text (NUL-terminated), the bytes of an opaque value or
// an int32_t; it is not owned. `length` counts the bytes, for texts with
// their 0 byte.
struct tml_valref {
  tml_valref_type type = tml_valref_unspecified;
  const void* data = nullptr;
  uint16_t length = 0;

  const char* text() const { return data != nullptr ? static_cast<const char*>(data) : ""; }
};

// A text value of `type` (string, variable name, script or expression).
inline tml_valref tml_valref_text(tml_valref_type type, const char* text) {
  return {type, text, static_cast<uint16_t>(std::strlen(text) + 1)};
}

inline tml_valref tml_valref_bytes(const void* bytes, uint16_t length) {
  return {tml_valref_opaque, bytes, length};
}
