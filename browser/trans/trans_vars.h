// Reading and writing the transaction variables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct tml_scope;

// An integer variable as unsigned (no value: 0); nullopt when it cannot be
// read or is not an integer.
std::optional<uint32_t> trans_read_uint(tml_scope* scope, const char* name);
// Any variable as text, without formatter (no value: ""); nullopt when it
// cannot be read or converted.
std::optional<std::string> trans_read_text(tml_scope* scope, const char* name);
// An opaque variable's bytes (no value: none); nullopt when it cannot be read
// or is not opaque.
std::optional<std::vector<uint8_t>> trans_read_opaque(tml_scope* scope, const char* name);
// True when the write was taken.
bool trans_write_uint(tml_scope* scope, const char* name, uint32_t value);
bool trans_write_opaque(tml_scope* scope, const char* name, const std::vector<uint8_t>& bytes);
