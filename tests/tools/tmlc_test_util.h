// Helpers of the tmlc tests: hex bytes, files, the TML vocabulary.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/tmlc/tmlc_vocabulary.h"

namespace tmlc_test {

using Bytes = std::vector<uint8_t>;

inline Bytes hex(std::string_view text) {
  return tmlc::parse_hex(text).value();
}

// A file that cannot be opened reads as an empty string; no error is raised here.
inline std::string read_file(const std::string& path) {
  // Binary mode keeps bytes such as 0D 0A as they are on platforms that translate line ends.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline Bytes read_bytes(const std::string& path) {
  const std::string text = read_file(path);
  return {text.begin(), text.end()};
}

inline const tmlc::Vocabulary& tml() {
  return *tmlc::find_vocabulary("tml");
}
inline const tmlc::Vocabulary& iml() {
  return *tmlc::find_vocabulary("iml");
}

}  // namespace tmlc_test
