// tmlc: TML as XML text to WBXML, and WBXML back to XML text.
//
//   tmlc [--dict tml|iml|cfgm] encode <in.xml|-> [<out.bin|->]
//   tmlc [--dict tml|iml|cfgm] [--header auto|yes|no] dump <in.bin|-> [<out.xml|->]
//
// Both directions use the reader's own dictionaries (browser/tmlparse), so a
// name means the same code here as in the compiler. `dump` gives back XML
// that `encode` turns into the same bytes.
//
// Syntax of the XML text:
// - The document is written after the header 03 01 04 00. <?header HEX?>
//   before the root element writes other header bytes; <?header?> writes none
//   (a log record, a fragment).
// - Configuration documents (--dict cfgm) name elements and attributes
//   without the dictionary's prefixes: <varlib_configuration id="1">, not
//   cfgm_element_varlib_configuration and cfgm_attribute_id.
// - An element is named by the dictionary, or (TML) by the enumerator of a
//   code the dictionary leaves unnamed: strtemplate, submit_log, trans_new,
//   trans_submit, trans_confirm, trans_rec, call, interface, retval,
//   condition, param, arg. Any code: _e<code>, the page in the high byte
//   (_e0x105 is page 1 code 5). A switch of code page is written before an
//   element of another page than the one in force.
// - An attribute is named by the dictionary, or _a<code> (_a68, _a0x44; any
//   byte but END, so that garbled lists can be written too). The
//   placeholders named "unknown" are reached only as _a21 and _a57. The same
//   code again in one list: _a<code>.<k> (any k, so that XML sees new names).
//   In configuration documents an attribute of another code page is
//   _a<page x 256 + code>, written 00, page, code (_a0x112 is 00 01 12).
// - The special attribute _force="attrs content" sets the attribute-list or
//   content bit of an element that has no attributes or no content.
// - An attribute value that is a text of the dictionary's value table is
//   written as its value token, any other as an inline string. A value
//   beginning with "{" says how it is written:
//     {str:TEXT}    an inline string even when TEXT is a value token's text
//     {tok:0xB7}    the value token 0xB7 (0x80 to 0xFF), named or not
//     {opaque:HEX}  OPAQUE, its length and these bytes
//     {raw:HEX}     these bytes as the value, nothing else (may be empty)
// - Text is an inline string. Blank text standing alone between markup is
//   layout and is dropped: write a string of blanks as CDATA (or with
//   character references). Text, CDATA and references that meet (comments
//   in between are ignored) form one string; any instruction ends it.
// - Instructions in content: <?raw HEX?> writes bytes as they are (<?raw?>
//   only separates two strings; page switches inside raw bytes are not
//   followed by the encoder, use <?page?>); <?opaque HEX?> writes OPAQUE;
//   <?page N?> writes a switch to code page N.
// - <_stream> as the root holds a body of several items (records, text,
//   raw bytes) where XML would allow only one root element. Instructions
//   after the root element write what follows it (an image library's data).
// - HEX is pairs of hexadecimal digits, blanks allowed between the pairs.
// - Text is Latin-1 in the documents: a character outside it is refused
//   with its line.
//
// dump reads a 4-byte header when the first byte is 03 (--header overrides)
// and then the body; after the root element of a document with a header,
// the rest is written as <?raw?>. Where the bytes stop making items (a
// truncated or garbled document) it writes a comment and the rest as
// <?raw?>; encoding that dump gives the bytes back followed by the ENDs of
// the elements left open.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tmlc/tmlc_dump.h"
#include "tools/tmlc/tmlc_encode.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: tmlc [--dict tml|iml|cfgm] encode <in.xml|-> [<out.bin|->]\n"
               "       tmlc [--dict tml|iml|cfgm] [--header auto|yes|no] dump <in.bin|-> [<out.xml|->]\n");
  return 2;
}

bool read_all(const std::string& path, std::string* out) {
  if (path == "-") {
    out->assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool write_all(const std::string& path, std::string_view data) {
  if (path == "-") {
    std::cout.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(std::cout.flush());
  }
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const tmlc::Vocabulary* vocabulary = tmlc::find_vocabulary("tml");
  tmlc::HeaderMode header = tmlc::HeaderMode::Auto;
  std::size_t i = 0;
  for (; i + 1 < args.size() && args[i].starts_with("--"); i += 2) {
    if (args[i] == "--dict") {
      vocabulary = tmlc::find_vocabulary(args[i + 1]);
      if (vocabulary == nullptr) return usage();
    } else if (args[i] == "--header") {
      if (args[i + 1] == "auto") {
        header = tmlc::HeaderMode::Auto;
      } else if (args[i + 1] == "yes") {
        header = tmlc::HeaderMode::Yes;
      } else if (args[i + 1] == "no") {
        header = tmlc::HeaderMode::No;
      } else {
        return usage();
      }
    } else {
      return usage();
    }
  }
  if (args.size() - i < 2 || args.size() - i > 3) return usage();
  const std::string& command = args[i];
  const std::string& in_path = args[i + 1];
  const std::string out_path = args.size() - i == 3 ? args[i + 2] : "-";
  if (command != "encode" && command != "dump") return usage();

  std::string input;
  if (!read_all(in_path, &input)) {
    std::fprintf(stderr, "tmlc: cannot read %s\n", in_path.c_str());
    return 1;
  }
  std::string output;
  if (command == "encode") {
    const tmlc::EncodeResult result = tmlc::encode(input, *vocabulary);
    if (!result.ok()) {
      std::fprintf(stderr, "tmlc: %s:%s\n", in_path.c_str(), result.error.substr(5).c_str());
      return 1;
    }
    output.assign(result.bytes.begin(), result.bytes.end());
  } else {
    output = tmlc::dump(std::span(reinterpret_cast<const uint8_t*>(input.data()), input.size()), *vocabulary,
                        header);
  }
  if (!write_all(out_path, output)) {
    std::fprintf(stderr, "tmlc: cannot write %s\n", out_path.c_str());
    return 1;
  }
  return 0;
}
