// WBXML to XML text: tmlc's dump, the inverse of its encoder.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/tmlc/tmlc_tree.h"
#include "tools/tmlc/tmlc_vocabulary.h"

namespace tmlc {

enum class HeaderMode {
  Auto,  // a 4-byte header when the first byte is 0x03 (WBXML 1.3)
  Yes,
  No,
};

// The document's structure. Bytes that do not form items (a truncated or
// garbled element, for instance) end it as a Raw node after a Comment.
Document parse_wbxml(std::span<const uint8_t> bytes, const Vocabulary& vocabulary, HeaderMode header);

// The XML text of a document, UTF-8 with a declaration.
std::string write_xml(const Document& doc, const Vocabulary& vocabulary);

// Both steps.
std::string dump(std::span<const uint8_t> bytes, const Vocabulary& vocabulary, HeaderMode header);

}  // namespace tmlc
