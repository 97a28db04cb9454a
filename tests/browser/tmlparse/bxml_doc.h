// A document buffer with a parser state over it, for the reader's tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "browser/tmlparse/bxml_reader.h"

struct BxmlDoc {
  std::vector<uint8_t> bytes;
  tml_parser_state ps{};

  explicit BxmlDoc(std::vector<uint8_t> data, const char* uri = nullptr) : bytes(std::move(data)) {
    bxml_reset();
    parser_init(&ps, bytes.data(), bytes.size(), uri);
  }
  BxmlDoc(std::initializer_list<uint8_t> data) : BxmlDoc(std::vector<uint8_t>(data)) {}

  std::size_t offset() const { return static_cast<std::size_t>(ps.p - bytes.data()); }
};

// STR_I with `text` and its 0 byte, appended to `out`.
inline void append_str_i(std::vector<uint8_t>& out, std::string_view text) {
  out.push_back(BXML_STR_I);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// An attribute start byte followed by an inline string value.
inline std::vector<uint8_t> attr_str(uint8_t code, std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() + 3);
  out.push_back(code);
  append_str_i(out, text);
  return out;
}
