// XML text to WBXML: tmlc's encoder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tmlc/tmlc_tree.h"
#include "tools/tmlc/tmlc_vocabulary.h"

namespace tmlc {

struct EncodeResult {
  std::vector<uint8_t> bytes;
  std::string error;  // "line N: ..." when the text was refused; empty on success
  bool ok() const { return error.empty(); }
};

// Reads the XML text (UTF-8 unless its declaration says otherwise) into a document.
struct ReadResult {
  Document doc;
  std::string error;
};
ReadResult read_xml(std::string_view xml, const Vocabulary& vocabulary);

// The bytes of a document.
std::vector<uint8_t> write_wbxml(const Document& doc);

// Both steps.
EncodeResult encode(std::string_view xml, const Vocabulary& vocabulary);

}  // namespace tmlc
