/*
 * Turns XML text into WBXML bytes in two stages that meet at the Document tree. Reader pulls
 * events from the XML parser and builds nodes, checking names, values and characters as it goes;
 * write_node then walks the tree and appends bytes. What the first stage cannot accept is thrown
 * as a Refusal with its line, and read_xml turns that into an error string. The second stage has
 * no error path, so rules about what may be written belong in Reader. The code page in force is
 * known only while writing, and passes by reference through the whole walk.
 */
#include "tools/tmlc/tmlc_encode.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <optional>

#include "browser/tmlparse/bxml_reader.h"

namespace tmlc {

namespace {

// Not a std::exception: read_xml is the one place here that catches it, so a Reader used elsewhere
// needs its own handler.
struct Refusal {
  long line;
  std::string message;
};

// Being noreturn lets callers use a checked optional right after the call, and lets value_bytes
// end without a return.
[[noreturn]] void refuse(long line, std::string message) {
  throw Refusal{line, std::move(message)};
}

std::string utf8(QStringView text) {
  return text.toString().toStdString();
}

// The Latin-1 bytes of a text; characters beyond U+00FF are refused.
std::vector<uint8_t> latin1(QStringView text, long line) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c <= 0xFF) {
      out.push_back(static_cast<uint8_t>(c));
      continue;
    }
    char32_t point = c;
    // A character beyond U+FFFF arrives as two units. They are joined so that the message names
    // the real character: D83D DE00 is reported as U+1F600. A lone surrogate is reported by its
    // own value.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      point = QChar::surrogateToUcs4(c, text[i + 1].unicode());
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(point));
    refuse(line, std::string("character ") + code + " is not in Latin-1, the documents' character set");
  }
  return out;
}

// Text without digits gives an empty vector, not a refusal; `what` only names the place in the
// message.
std::vector<uint8_t> hex_or_refuse(QStringView text, long line, const char* what) {
  const auto bytes = parse_hex(utf8(text));
  if (!bytes) refuse(line, std::string("bad hexadecimal bytes in ") + what + ": \"" + utf8(text) + "\"");
  return *bytes;
}

// The length is a uintvar, so it can take several bytes: 200 bytes of data are written as OPAQUE,
// 81 48, then the data.
std::vector<uint8_t> opaque_bytes(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out{BXML_OPAQUE};
  const auto length = encode_uintvar(static_cast<uint32_t>(data.size()));
  out.insert(out.end(), length.begin(), length.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The closing zero is the string's only end mark, so the text must not hold a zero byte of its
// own.
std::vector<uint8_t> inline_string(std::vector<uint8_t> text) {
  text.insert(text.begin(), BXML_STR_I);
  text.push_back(0);
  return text;
}

// The tokens of one attribute value (see the syntax in tmlc_main.cpp).
std::vector<uint8_t> value_bytes(const Vocabulary& v, QStringView value, long line) {
  if (!value.startsWith(u'{')) {
    // The whole value must equal a table entry; a value that merely contains one becomes an inline
    // string.
    if (const auto token = value_token(v, utf8(value))) return {*token};
    return inline_string(latin1(value, line));
  }
  // The first colon ends the kind, so {str:a:b} carries the text a:b. For {tok:0xB7}, 10
  // characters with the colon at 4, the kind is 3 characters from 1 and the payload 4 from 5. The
  // closing brace comes after the colon, so the payload's length cannot be negative.
  const qsizetype colon = value.indexOf(u':');
  if (!value.endsWith(u'}') || colon < 0)
    refuse(line, "a value beginning with { must be {kind:...}: " + utf8(value));
  const QStringView kind = value.sliced(1, colon - 1);
  const QStringView payload = value.sliced(colon + 1, value.size() - colon - 2);
  if (kind == u"str") return inline_string(latin1(payload, line));
  if (kind == u"raw") return hex_or_refuse(payload, line, "{raw:}");
  if (kind == u"opaque") return opaque_bytes(hex_or_refuse(payload, line, "{opaque:}"));
  if (kind == u"tok") {
    const auto token = parse_number(utf8(payload), 0xFF);
    if (!token || *token < 0x80) refuse(line, "{tok:} takes a value token from 0x80 to 0xFF: " + utf8(value));
    return {static_cast<uint8_t>(*token)};
  }
  refuse(line, "unknown value kind {" + utf8(kind) + ":}; use str, tok, opaque or raw");
}

// Built for a single run(), which moves the document out at the end. It keeps a reference to the
// vocabulary, which must outlive it.
class Reader {
 public:
  Reader(std::string_view xml, const Vocabulary& v)
      : xml_(QByteArray(xml.data(), static_cast<qsizetype>(xml.size()))), v_(v) {
    // Names are then taken as spelled, and a colon in one needs no namespace declaration.
    xml_.setNamespaceProcessing(false);
  }

  Document run() {
    while (!xml_.atEnd()) {
      switch (xml_.readNext()) {
        case QXmlStreamReader::StartElement:
          // Pending text is flushed before the event is handled, while the container is still the
          // one the text belongs to. Flushed after start_element, it would land inside the new
          // element.
          flush_text();
          start_element();
          break;
        case QXmlStreamReader::EndElement:
          flush_text();
          end_element();
          break;
        case QXmlStreamReader::Characters:
          add_text();
          break;
        case QXmlStreamReader::ProcessingInstruction:
          flush_text();
          instruction();
          break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
          refuse(line(), "document type declarations and entities are not supported");
        default:  // the declaration, comments, the document's end
          break;
      }
    }
    // A parse error also makes atEnd() true and ends the loop, so it has to be looked for here;
    // otherwise a half-read tree would pass as a document. Elements left open at the end of the
    // input are such an error.
    if (xml_.hasError()) refuse(line(), "XML: " + utf8(xml_.errorString()));
    return std::move(doc_);
  }

 private:
  long line() const { return static_cast<long>(xml_.lineNumber()); }

  // Where the next node goes: the innermost open element, or the body when none is open. Inside
  // _stream that is the body too, as _stream gets no node.
  std::vector<Node>& container() { return open_.empty() ? doc_.body : open_.back()->children; }

  void start_element() {
    const QStringView name = xml_.qualifiedName();
    // Only the first element can be the wrapper; later the name is looked up like any other.
    if (!seen_root_ && name == u"_stream") {
      seen_root_ = true;
      in_stream_ = true;
      if (!xml_.attributes().isEmpty()) refuse(line(), "_stream takes no attributes");
      return;
    }
    seen_root_ = true;
    Node node;
    node.kind = Node::Kind::Element;
    node.line = line();
    const auto code = element_code(v_, utf8(name));
    if (!code) refuse(line(), "unknown element <" + utf8(name) + "> in the " + v_.id + " dictionary");
    node.code = *code;
    for (const QXmlStreamAttribute& attr : xml_.attributes()) {
      const QStringView attr_name = attr.qualifiedName();
      // Handled before the dictionary lookup, as it sets flags and writes no attribute. A forced
      // bit changes nothing when the element has attributes or content anyway.
      if (attr_name == u"_force") {
        for (const QStringView word : attr.value().split(u' ', Qt::SkipEmptyParts)) {
          if (word == u"attrs") {
            node.force_attrs = true;
          } else if (word == u"content") {
            node.force_content = true;
          } else {
            refuse(line(), "_force takes \"attrs\" and/or \"content\"");
          }
        }
        continue;
      }
      const auto attr_code_value = attr_code(v_, utf8(attr_name));
      if (!attr_code_value)
        refuse(line(), "unknown attribute " + utf8(attr_name) + " in the " + v_.id + " dictionary");
      node.attrs.push_back({*attr_code_value, value_bytes(v_, attr.value(), line())});
    }
    container().push_back(std::move(node));
    // container() must still mean the parent here, which it does until this push makes the new
    // node the innermost one.
    open_.push_back(&container().back());
  }

  void end_element() {
    if (open_.empty()) {
      in_stream_ = false;  // the end of _stream
      return;
    }
    const Node& node = *open_.back();
    // Checked at the end tag because the content bit depends on the children, unknown until now.
    // For example, code 3 with attributes and content gives 03 + 80 + 40 = C3, which is OPAQUE in
    // WBXML and would not be read as an element.
    const uint8_t tag = tag_byte(node);
    if (tag == BXML_SWITCH_PAGE || tag == BXML_END || tag == BXML_STR_I || tag == BXML_OPAQUE) {
      refuse(node.line,
             "element code " + std::to_string(node.code) +
                 " with these bits gives a tag byte that is a global token; write it with <?raw?>");
    }
    open_.pop_back();
  }

  // One string may arrive as several events, so pieces collect in text_ until flush_text makes a
  // single node of them. The line kept is that of the first piece.
  void add_text() {
    // Blank text alone between markup is layout; CDATA keeps even blank text.
    if (!xml_.isCDATA() && xml_.isWhitespace()) return;
    if (!text_kept_) text_line_ = line();
    const auto bytes = latin1(xml_.text(), line());
    text_.insert(text_.end(), bytes.begin(), bytes.end());
    text_kept_ = true;
  }

  void flush_text() {
    if (text_kept_) {
      if (open_.empty() && !in_stream_)
        refuse(text_line_, "text outside the root element; wrap the body in <_stream>");
      Node node;
      node.kind = Node::Kind::Text;
      node.data = std::move(text_);
      node.line = text_line_;
      container().push_back(std::move(node));
    }
    text_.clear();
    text_kept_ = false;
  }

  // Instructions other than header become nodes where they stand, also before or after the root
  // element, where they go into the body. Even an empty <?raw?> is a child, so it gives its
  // element the content bit.
  void instruction() {
    const QStringView target = xml_.processingInstructionTarget();
    const QStringView data = xml_.processingInstructionData();
    Node node;
    node.line = line();
    if (target == u"header") {
      if (seen_root_ || header_set_) refuse(line(), "<?header?> must come once, before the root element");
      header_set_ = true;
      doc_.header = hex_or_refuse(data, line(), "<?header?>");
      return;
    }
    if (target == u"raw") {
      node.kind = Node::Kind::Raw;
      node.data = hex_or_refuse(data, line(), "<?raw?>");
    } else if (target == u"opaque") {
      node.kind = Node::Kind::Opaque;
      node.data = hex_or_refuse(data, line(), "<?opaque?>");
    } else if (target == u"page") {
      // Trimmed because parse_number accepts no blanks.
      const auto page = parse_number(utf8(data.trimmed()), 0xFF);
      if (!page) refuse(line(), "<?page?> takes a code page from 0 to 255");
      node.kind = Node::Kind::Page;
      node.page = static_cast<uint8_t>(*page);
    } else {
      refuse(line(), "unknown instruction <?" + utf8(target) + "?>; use header, raw, opaque or page");
    }
    container().push_back(std::move(node));
  }

  // The mask drops the page from the code. write_node works out the same byte for itself, so a
  // change to one must be made in both, or end_element checks a byte that is not the one written.
  static uint8_t tag_byte(const Node& node) {
    uint8_t tag = static_cast<uint8_t>(node.code & BXML_TAG_CODE);
    if (!node.attrs.empty() || node.force_attrs) tag |= BXML_TAG_ATTRS;
    if (!node.children.empty() || node.force_content) tag |= BXML_TAG_CONTENT;
    return tag;
  }

  QXmlStreamReader xml_;
  const Vocabulary& v_;
  Document doc_;
  std::vector<Node*> open_;  // elements whose end has not come; pointers stay valid
                             // because a container only grows while it is the innermost
  bool seen_root_ = false;
  // True between the tags of _stream; it allows text directly in the body.
  bool in_stream_ = false;
  bool header_set_ = false;
  std::vector<uint8_t> text_;
  bool text_kept_ = false;
  long text_line_ = 0;
};

// Appends one node and its subtree. `page` is shared by the whole recursion because a switch stays
// in force after the element that caused it ends: after a child of page 1, a sibling of page 0
// needs its own 00 00.
void write_node(const Node& node, std::vector<uint8_t>& out, uint8_t& page) {
  switch (node.kind) {
    case Node::Kind::Element: {
      const auto node_page = static_cast<uint8_t>(node.code >> 8);
      if (node_page != page) {
        out.push_back(BXML_SWITCH_PAGE);
        out.push_back(node_page);
        page = node_page;
      }
      const bool attrs = !node.attrs.empty() || node.force_attrs;
      const bool content = !node.children.empty() || node.force_content;
      out.push_back(static_cast<uint8_t>((node.code & BXML_TAG_CODE) | (attrs ? BXML_TAG_ATTRS : 0) |
                                         (content ? BXML_TAG_CONTENT : 0)));
      if (attrs) {
        for (const Attribute& a : node.attrs) {
          // Each attribute of another page brings its own switch, and `page` is left alone because
          // it follows element codes only.
          if (a.code > 0xFF) out.push_back(BXML_SWITCH_PAGE);
          if (a.code > 0xFF) out.push_back(static_cast<uint8_t>(a.code >> 8));
          out.push_back(static_cast<uint8_t>(a.code));
          out.insert(out.end(), a.value.begin(), a.value.end());
        }
        out.push_back(BXML_END);
      }
      if (content) {
        for (const Node& child : node.children) write_node(child, out, page);
        out.push_back(BXML_END);
      }
      break;
    }
    case Node::Kind::Text: {
      const auto bytes = inline_string(node.data);
      out.insert(out.end(), bytes.begin(), bytes.end());
      break;
    }
    case Node::Kind::Raw:
      out.insert(out.end(), node.data.begin(), node.data.end());
      break;
    case Node::Kind::Opaque: {
      const auto bytes = opaque_bytes(node.data);
      out.insert(out.end(), bytes.begin(), bytes.end());
      break;
    }
    case Node::Kind::Page:
      out.push_back(BXML_SWITCH_PAGE);
      out.push_back(node.page);
      // Recorded so that the next element adds no second switch: <?page 1?> before _e0x105 gives
      // 00 01 and then the tag.
      page = node.page;
      break;
    case Node::Kind::Comment:
      break;
  }
}

}  // namespace

ReadResult read_xml(std::string_view xml, const Vocabulary& vocabulary) {
  try {
    return {Reader(xml, vocabulary).run(), {}};
  } catch (const Refusal& r) {
    // tmlc_main.cpp cuts the first five characters, "line ", to print file:line: message, so this
    // prefix must keep its length.
    return {{}, "line " + std::to_string(r.line) + ": " + r.message};
  }
}

std::vector<uint8_t> write_wbxml(const Document& doc) {
  std::vector<uint8_t> out = doc.header;
  // WBXML starts on code page 0, so elements of page 0 need no switch until another page has been
  // selected.
  uint8_t page = 0;
  for (const Node& node : doc.body) write_node(node, out, page);
  return out;
}

EncodeResult encode(std::string_view xml, const Vocabulary& vocabulary) {
  ReadResult read = read_xml(xml, vocabulary);
  // The prefix added by read_xml makes each error non-empty, so an empty one means success.
  if (!read.error.empty()) return {{}, read.error};
  return {write_wbxml(read.doc), {}};
}

}  // namespace tmlc
