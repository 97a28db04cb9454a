// A WBXML document as tmlc sees it: the items of a body, each kept with the
// exact bytes it stands for, so that encoding and dumping are each other's
// inverse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tmlc {

struct Attribute {
  uint16_t code;  // above 0xFF: written 00, page, code
  std::vector<uint8_t> value;  // the value's tokens as written (may be empty)
};

struct Node {
  enum class Kind {
    Element,  // tag, attribute list, content
    Text,     // STR_I with `data` (Latin-1)
    Raw,      // `data` verbatim
    Opaque,   // OPAQUE with `data`
    Page,     // SWITCH_PAGE to `page`
    Comment,  // a note of the dump; writes nothing
  };

  Kind kind = Kind::Raw;
  uint16_t code = 0;           // element code, page in the high byte
  bool force_attrs = false;    // attribute-list bit without attributes
  bool force_content = false;  // content bit without content
  std::vector<Attribute> attrs;
  std::vector<Node> children;
  std::vector<uint8_t> data;
  uint8_t page = 0;
  std::string note;  // comment text
  long line = 0;     // source line, for messages
};

struct Document {
  std::vector<uint8_t> header{0x03, 0x01, 0x04, 0x00};
  std::vector<Node> body;
};

}  // namespace tmlc
