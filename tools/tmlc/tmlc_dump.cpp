/*
 * Turns binary WBXML-style bytes into XML text meant to be encoded again. Parser walks the bytes
 * once into a tree of nodes, keeping in nodes and flags of their own the details that plain XML
 * would lose, and Writer walks that tree into text. The parser's position, current code page and
 * stop flag are shared by its recursive calls: at content it cannot read, the rest is kept as one
 * raw node behind a note and the open calls return. Parsing and writing need the same vocabulary,
 * since nodes hold numeric codes that become names only when written.
 */
#include "tools/tmlc/tmlc_dump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "browser/tmlparse/bxml_reader.h"

namespace tmlc {

namespace {

// Nesting beyond this is dumped raw: the tool's own recursion stays shallow.
constexpr int kMaxDepth = 1000;

const std::vector<uint8_t> kStandardHeader(std::begin(bxml_header), std::end(bxml_header));

// Whatever is none of these four control tokens starts an element at content level.
bool is_tag(uint8_t b) {
  return b != BXML_SWITCH_PAGE && b != BXML_END && b != BXML_STR_I && b != BXML_OPAQUE;
}

class Parser {
 public:
  Parser(std::span<const uint8_t> bytes, const Vocabulary& v) : bytes_(bytes), v_(v) {}

  Document run(HeaderMode mode) {
    Document doc;
    // Auto takes a first byte equal to BXML_STR_I as the start of a header, so a stream without
    // one that opens with a string needs another mode.
    const bool header =
        mode == HeaderMode::Yes || (mode == HeaderMode::Auto && !bytes_.empty() && bytes_[0] == BXML_STR_I);
    doc.header.clear();
    if (header) {
      // A document shorter than four bytes is all header and leaves an empty body.
      pos_ = std::min<std::size_t>(4, bytes_.size());
      doc.header.assign(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(pos_));
    }
    single_root_ = header;
    items(doc.body, nullptr, 0);
    return doc;
  }

 private:
  std::size_t size() const { return bytes_.size(); }

  std::vector<uint8_t> slice(std::size_t from, std::size_t to) const {
    return {bytes_.begin() + static_cast<std::ptrdiff_t>(from),
            bytes_.begin() + static_cast<std::ptrdiff_t>(to)};
  }

  // The rest of the document from `from` on, after a note of what went wrong.
  void tail(std::vector<Node>& out, std::size_t from, const std::string& what) {
    // The message gives pos_, where reading failed, while the raw bytes start at `from`, the start
    // of the whole item; so the note must be built before pos_ moves to the end.
    note(out, what + " at offset " + std::to_string(pos_) + "; the bytes from offset " +
                  std::to_string(from) + " on follow raw");
    Node raw;
    raw.kind = Node::Kind::Raw;
    raw.data = slice(from, size());
    out.push_back(std::move(raw));
    pos_ = size();
    // Every items() call still open sees this flag and returns, so nothing is read after the raw
    // tail.
    stopped_ = true;
  }

  static void note(std::vector<Node>& out, std::string text) {
    Node comment;
    comment.kind = Node::Kind::Comment;
    comment.note = std::move(text);
    out.push_back(std::move(comment));
  }

  // Index of the 0 byte ending the string at `from`, or size() when none.
  std::size_t string_end(std::size_t from) const {
    const auto it = std::find(bytes_.begin() + static_cast<std::ptrdiff_t>(from), bytes_.end(), 0);
    return static_cast<std::size_t>(it - bytes_.begin());
  }

  // An OPAQUE at `at`: its end, or 0 when it does not fit; *minimal tells
  // whether its length is written in the shortest form.
  std::size_t opaque_end(std::size_t at, bool* minimal, std::vector<uint8_t>* data) const {
    std::size_t p = at + 1;
    uint64_t length = 0;
    const std::size_t first = p;
    for (;;) {
      // At most five length bytes are taken, each giving seven bits, high bits first: 81 00 reads
      // as 1 * 128 + 0 = 128. 80 05 reads as 5 but spends a byte too many, so it is not minimal.
      if (p >= size() || p - first >= 5) return 0;
      length = (length << 7) | (bytes_[p] & 0x7F);
      if ((bytes_[p++] & 0x80) == 0) break;
    }
    // Compared with the bytes left rather than added to p, so a huge length cannot overflow the
    // sum.
    if (length > size() - p) return 0;
    *minimal = encode_uintvar(static_cast<uint32_t>(length)).size() == p - first;
    if (data != nullptr) *data = slice(p, p + static_cast<std::size_t>(length));
    return p + static_cast<std::size_t>(length);
  }

  // Content items until END (inside an element) or the end of the document.
  // False when reading stopped before the END of `parent`.
  bool items(std::vector<Node>& out, const Node* parent, int depth) {
    for (;;) {
      if (stopped_) return false;
      if (pos_ >= size()) {
        if (parent == nullptr) return true;
        note(out,
             "the document ends inside <" + element_name(v_, parent->code) + "> (re-encoding closes it)");
        // Set here so that the enclosing elements do not each add a note of their own.
        stopped_ = true;
        return false;
      }
      const uint8_t b = bytes_[pos_];
      if (b == BXML_END) {
        ++pos_;
        if (parent != nullptr) return true;
        Node stray;
        stray.kind = Node::Kind::Raw;
        stray.data = {BXML_END};
        out.push_back(std::move(stray));
      } else if (b == BXML_STR_I) {
        const std::size_t end = string_end(pos_ + 1);
        if (end >= size()) {
          tail(out, pos_, "unterminated string");
          return false;
        }
        Node text;
        text.kind = Node::Kind::Text;
        text.data = slice(pos_ + 1, end);
        out.push_back(std::move(text));
        pos_ = end + 1;
      } else if (b == BXML_OPAQUE) {
        bool minimal = false;
        Node opaque;
        const std::size_t end = opaque_end(pos_, &minimal, &opaque.data);
        if (end == 0) {
          tail(out, pos_, "opaque data past the end");
          return false;
        }
        // A length in a longer form than needed would be shortened by encoding again, so the whole
        // token is kept raw, its length bytes included.
        opaque.kind = minimal ? Node::Kind::Opaque : Node::Kind::Raw;
        if (!minimal) opaque.data = slice(pos_, end);
        out.push_back(std::move(opaque));
        pos_ = end;
      } else if (b == BXML_SWITCH_PAGE) {
        if (pos_ + 1 >= size()) {
          tail(out, pos_, "page switch without its page");
          return false;
        }
        const uint8_t page = bytes_[pos_ + 1];
        // The encoder writes a switch itself before an element of another
        // page; any other switch is written out as <?page?>.
        if (pos_ + 2 < size() && is_tag(bytes_[pos_ + 2]) && page != page_) {
          // Taken before the switch, so that a failure inside the element keeps those two bytes in
          // the raw tail. With page 0 current, a switch to 5 before a tag shows only in the
          // element's code.
          const std::size_t start = pos_;
          page_ = page;
          pos_ += 2;
          element(out, start, depth);
        } else {
          // Reached by a switch to the page already current, or by one that no tag follows: no
          // element's code would show it.
          Node switch_node;
          switch_node.kind = Node::Kind::Page;
          switch_node.page = page;
          out.push_back(std::move(switch_node));
          page_ = page;
          pos_ += 2;
        }
      } else {
        element(out, pos_, depth);
      }
      if (parent == nullptr && single_root_ && !stopped_ && !out.empty() &&
          out.back().kind == Node::Kind::Element && pos_ < size()) {
        // A document has one root; what follows it (the images of an image
        // library, say) is data, not body.
        Node rest;
        rest.kind = Node::Kind::Raw;
        rest.data = slice(pos_, size());
        out.push_back(std::move(rest));
        pos_ = size();
      }
    }
  }

  // The element whose tag is at pos_ (`start` includes a page switch before it).
  void element(std::vector<Node>& out, std::size_t start, int depth) {
    // The root has depth 0, so 1000 levels are read. Writer recurses over the same tree and is
    // bounded by the same limit.
    if (depth >= kMaxDepth) {
      tail(out, start, "nesting deeper than " + std::to_string(kMaxDepth));
      return;
    }
    const uint8_t tag = bytes_[pos_++];
    Node node;
    node.kind = Node::Kind::Element;
    // Page 2 and a tag code of 0x05 give 0x0205.
    node.code = static_cast<uint16_t>(page_ << 8 | (tag & BXML_TAG_CODE));
    if ((tag & BXML_TAG_ATTRS) != 0) {
      // A failure in this loop drops the half-read node and hands over its bytes from `start` on
      // as raw, so nothing is given twice.
      for (;;) {
        if (pos_ >= size()) {
          tail(out, start, "attribute list of <" + element_name(v_, node.code) + "> not closed");
          return;
        }
        uint16_t code = bytes_[pos_];
        if (code == BXML_END) {
          ++pos_;
          break;
        }
        if (code == BXML_SWITCH_PAGE && v_.extended_attrs) {
          // One attribute of another page: 00, page, code.
          if (pos_ + 2 >= size() || bytes_[pos_ + 1] == 0) {
            tail(out, start, "attribute page switch without a page above 0 and a code");
            return;
          }
          // Page 1 and code 0x05 give 0x0105. Page 0 was refused above, as its codes would equal
          // those of attributes without a switch. page_ stays as it is: this switch holds for one
          // attribute.
          code = static_cast<uint16_t>(bytes_[pos_ + 1] << 8 | bytes_[pos_ + 2]);
          pos_ += 2;
        }
        Attribute attr{code, {}};
        const std::size_t value = ++pos_;
        // Stays here when the byte starts none of the value forms below: the value is empty and
        // the byte is read again as the next attribute code or END.
        std::size_t end = value;
        if (value >= size()) {
          tail(out, start, "attribute without value");
          return;
        }
        if (bytes_[value] == BXML_STR_I) {
          end = string_end(value + 1);
          if (end >= size()) {
            tail(out, start, "unterminated attribute string");
            return;
          }
          ++end;
        } else if (bytes_[value] == BXML_OPAQUE) {
          bool minimal = false;
          end = opaque_end(value, &minimal, nullptr);
          if (end == 0) {
            tail(out, start, "opaque attribute value past the end");
            return;
          }
        } else if (bytes_[value] >= BXML_FIRST_VALUE_TOKEN) {
          end = value + 1;
        }
        attr.value = slice(value, end);
        pos_ = end;
        node.attrs.push_back(std::move(attr));
      }
      // The attribute bit was set for an empty list, which the XML alone would not show.
      node.force_attrs = node.attrs.empty();
    }
    if ((tag & BXML_TAG_CONTENT) != 0) {
      items(node.children, &node, depth + 1);
      // A note of the dump is no content: the bit must be kept without it.
      node.force_content = std::all_of(node.children.begin(), node.children.end(),
                                       [](const Node& n) { return n.kind == Node::Kind::Comment; });
    }
    out.push_back(std::move(node));
  }

  std::span<const uint8_t> bytes_;
  const Vocabulary& v_;
  std::size_t pos_ = 0;
  uint8_t page_ = 0;
  bool stopped_ = false;
  bool single_root_ = false;  // a document with a header: body ends after its root element
};

// Bytes that XML 1.0 cannot hold, not even as character references.
bool representable(std::span<const uint8_t> text) {
  return std::none_of(text.begin(), text.end(),
                      [](uint8_t c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; });
}

// Text that the encoder takes for layout unless it is written as CDATA.
bool is_blank(std::span<const uint8_t> text) {
  return std::all_of(text.begin(), text.end(),
                     [](uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Latin-1 text as escaped UTF-8; `attribute` also escapes quotes and blanks
// other than the space, which attribute values would otherwise lose.
std::string escape(std::span<const uint8_t> text, bool attribute) {
  std::string out;
  char ref[8];
  for (const uint8_t c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      // Escaped so that "]]>" cannot arise in text, where XML forbids it.
      out += "&gt;";
    } else if (c == '"' && attribute) {
      out += "&quot;";
    } else if (c == '\r' || ((c == '\t' || c == '\n') && attribute) || (c >= 0x7F && c <= 0xA0)) {
      // A bare carriage return would be read back as a line feed. The longest reference, such as
      // the one for 0xA0, takes seven of the eight bytes with its closing 0.
      std::snprintf(ref, sizeof ref, "&#x%X;", c);
      out += ref;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Two-byte UTF-8: 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string escape(std::string_view text, bool attribute) {
  return escape(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), attribute);
}

std::string hex_instruction(const char* target, std::span<const uint8_t> data) {
  const std::string hex = format_hex(data);
  return std::string("<?") + target + (hex.empty() ? "" : " ") + hex + "?>";
}

class Writer {
 public:
  explicit Writer(const Vocabulary& v) : v_(v) {}

  std::string run(const Document& doc) {
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (doc.header != kStandardHeader) out_ += hex_instruction("header", doc.header) + "\n";
    const auto elements = std::count_if(doc.body.begin(), doc.body.end(),
                                        [](const Node& n) { return n.kind == Node::Kind::Element; });
    const bool text = has_text(doc.body);
    // XML allows one root and no text beside it. Notes, raw bytes and page switches may stand
    // around a single root; other bodies go into a _stream element.
    if (elements == 1 && !text) {
      for (const Node& node : doc.body) {
        node_text(node, 0);
        out_ += "\n";
      }
    } else if (doc.body.empty()) {
      out_ += "<_stream/>\n";
    } else {
      out_ += "<_stream>";
      children(doc.body, 2, text);
      out_ += "</_stream>\n";
    }
    return std::move(out_);
  }

 private:
  static bool has_text(const std::vector<Node>& nodes) {
    return std::any_of(nodes.begin(), nodes.end(), [](const Node& n) { return n.kind == Node::Kind::Text; });
  }

  void children(const std::vector<Node>& nodes, int indent, bool mixed) {
    // Mixed content is written as it stands: layout added there would become
    // part of the strings.
    const Node* previous = nullptr;
    for (const Node& node : nodes) {
      if (mixed) {
        if (previous != nullptr && previous->kind == Node::Kind::Text && node.kind == Node::Kind::Text) {
          out_ += "<?raw?>";  // keeps two strings apart
        }
      } else {
        out_.append("\n").append(static_cast<std::size_t>(indent), ' ');
      }
      node_text(node, indent);
      previous = &node;
    }
    // Puts the closing tag at the parent's indent, so `indent` must be at least 2.
    if (!mixed) out_.append("\n").append(static_cast<std::size_t>(indent - 2), ' ');
  }

  void node_text(const Node& node, int indent) {
    switch (node.kind) {
      case Node::Kind::Element:
        element(node, indent);
        break;
      case Node::Kind::Text:
        text(node.data);
        break;
      case Node::Kind::Raw:
        out_ += hex_instruction("raw", node.data);
        break;
      case Node::Kind::Opaque:
        out_ += hex_instruction("opaque", node.data);
        break;
      case Node::Kind::Page:
        out_ += "<?page " + std::to_string(node.page) + "?>";
        break;
      case Node::Kind::Comment: {
        std::string note = node.note;
        // XML forbids two hyphens in a row in a comment; "---" becomes "- --" and then "- - -".
        for (std::size_t at; (at = note.find("--")) != std::string::npos;) note.replace(at, 2, "- -");
        out_ += "<!-- " + note + " -->";
        break;
      }
    }
  }

  void text(const std::vector<uint8_t>& data) {
    // CDATA keeps blank text, but not a carriage return, which XML turns
    // into a line feed; such text and what XML cannot hold go raw.
    const bool cr = std::find(data.begin(), data.end(), '\r') != data.end();
    // An empty string would leave no trace in the XML, so it goes raw too.
    if (data.empty() || !representable(data) || (is_blank(data) && cr)) {
      // Raw means bytes as they stand in the document, so the start token and the closing 0 are
      // added back.
      std::vector<uint8_t> token{BXML_STR_I};
      token.insert(token.end(), data.begin(), data.end());
      token.push_back(0);
      out_ += hex_instruction("raw", token);
    } else if (is_blank(data)) {
      // Only blanks reach this line, so the section's end mark cannot occur within it.
      out_ += "<![CDATA[" + std::string(data.begin(), data.end()) + "]]>";
    } else {
      out_ += escape(data, false);
    }
  }

  void element(const Node& node, int indent) {
    const std::string name = element_name(v_, node.code);
    out_.append("<").append(name);
    std::vector<uint16_t> seen;
    for (const Attribute& attr : node.attrs) {
      seen.push_back(attr.code);
      // Counts this attribute too, so a repeated code comes with 2, 3 and so on; XML forbids two
      // attributes of one name in a tag.
      const int occurrence = static_cast<int>(std::count(seen.begin(), seen.end(), attr.code));
      out_.append(" ").append(attr_name(v_, attr.code, occurrence)).append("=\"");
      out_.append(value_text(attr.value)).append("\"");
    }
    if (node.force_attrs || node.force_content) {
      out_ += std::string(" _force=\"") + (node.force_attrs ? "attrs" : "") +
              (node.force_attrs && node.force_content ? " " : "") + (node.force_content ? "content" : "") +
              "\"";
    }
    if (node.children.empty()) {
      out_ += "/>";
      return;
    }
    out_ += ">";
    const bool mixed = has_text(node.children);
    children(node.children, indent + 2, mixed);
    out_ += "</" + name + ">";
  }

  std::string value_text(const std::vector<uint8_t>& value) const {
    if (value.empty()) return "{raw:}";
    const uint8_t first = value[0];
    if (first == BXML_STR_I) {
      // Drops the token in front and the 0 at the end; the parser gives a string value at least
      // these two bytes.
      const std::span<const uint8_t> text(value.data() + 1, value.size() - 2);
      if (!representable(text)) return "{raw:" + format_hex(value) + "}";
      const std::string plain(text.begin(), text.end());
      // A leading brace would pass for one of the special forms, and a text equal to a dictionary
      // value would be encoded as its token.
      if (plain.starts_with('{') || value_token(v_, plain)) return "{str:" + escape(text, true) + "}";
      return escape(text, true);
    }
    if (first == BXML_OPAQUE) {
      // Ends on the last length byte, so p is also their count: for the token, a length byte 03
      // and three data bytes, p is 1 and 5 - 1 - 1 = 3 bytes remain.
      std::size_t p = 1;
      while (value[p] & 0x80) ++p;
      const std::span<const uint8_t> data(value.data() + p + 1, value.size() - p - 1);
      if (encode_uintvar(static_cast<uint32_t>(data.size())).size() != p)
        return "{raw:" + format_hex(value) + "}";
      return "{opaque:" + format_hex(data) + "}";
    }
    const char* name = bxml_value_entry(*v_.dict, first);
    // The name is used only if it leads back to this very token, else encoding would pick another
    // one; 0x85 without such a name gives {tok:0x85}.
    if (name != nullptr && value_token(v_, name) == first && name[0] != '{' &&
        representable(std::span(reinterpret_cast<const uint8_t*>(name), std::strlen(name)))) {
      return escape(std::string_view(name), true);
    }
    char token[16];
    std::snprintf(token, sizeof token, "{tok:0x%02X}", first);
    return token;
  }

  const Vocabulary& v_;
  std::string out_;
};

}  // namespace

Document parse_wbxml(std::span<const uint8_t> bytes, const Vocabulary& vocabulary, HeaderMode header) {
  return Parser(bytes, vocabulary).run(header);
}

std::string write_xml(const Document& doc, const Vocabulary& vocabulary) {
  return Writer(vocabulary).run(doc);
}

std::string dump(std::span<const uint8_t> bytes, const Vocabulary& vocabulary, HeaderMode header) {
  return write_xml(parse_wbxml(bytes, vocabulary, header), vocabulary);
}

}  // namespace tmlc
