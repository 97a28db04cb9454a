/*
 * Checks the encoder from XML text to binary TML against bytes written out by hand. Documents that
 * must encode go through one helper, which reports the encoder's error and hands back the bytes
 * for comparison; documents that must be refused call the encoder directly and look for part of
 * its message. The dictionary test ties the names of the shared TML dictionary to the codes the
 * encoder gives them.
 */
#include <gtest/gtest.h>

#include <string>

#include "browser/tmlparse/tml_dictionary.h"
#include "tests/tools/tmlc_test_util.h"
#include "tools/tmlc/tmlc_encode.h"

namespace {

using tmlc_test::Bytes;
using tmlc_test::hex;
using tmlc_test::tml;

// A refused document fails the test here with its text and error, but the test goes on and the
// comparison then sees whatever bytes came back.
Bytes encode_ok(const std::string& xml, const tmlc::Vocabulary& v = tml()) {
  const tmlc::EncodeResult r = tmlc::encode(xml, v);
  EXPECT_TRUE(r.ok()) << xml << "\n" << r.error;
  return r.bytes;
}

// Appends an inline string: 03, the characters, then 00. "T1" becomes 03 54 31 00. The buffer is
// taken by value, so the caller must assign the result.
Bytes with_str_i(Bytes out, std::string_view text) {
  out.push_back(0x03);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0x00);
  return out;
}

TEST(TmlcEncode, PostOfOneStringVariable) {
  const std::string date = "12 03 2024 10:11:12 GMT";
  const Bytes bytes =
      encode_ok("<tmlpost post_id=\"1\" date=\"" + date +
                "\" itid=\"T1\">\n  <postvar name=\"x\" type=\"string\" value=\"abc\"/>\n</tmlpost>\n");
  // 03 01 04 00 is the header written by default. F8 is the element code 38 with 80 added for
  // attributes and 40 for content; 3A then opens post_id.
  Bytes expected = hex("03 01 04 00 F8 3A");
  expected = with_str_i(expected, "1");
  expected.push_back(0x12);
  expected = with_str_i(expected, date);
  expected.push_back(0x1A);
  expected = with_str_i(expected, "T1");
  // The first 01 ends the attributes of tmlpost. A7 is postvar, 27 with the attribute bit only, as
  // it has no content. Of the last two 01s, one ends its attributes and the other the content of
  // tmlpost. The layout between the tags leaves no bytes.
  const Bytes rest = hex("01 A7 20 03 78 00 33 99 36 03 61 62 63 00 01 01");
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(expected, bytes);
}

struct ByteCase {
  const char* what;
  const char* xml;
  const char* bytes;
};

// Lets a failed test show the case's title instead of the raw structure. It must stay in the
// namespace of its type for googletest to find it.
void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.what; }

class ByteExamples : public testing::TestWithParam<ByteCase> {};

TEST_P(ByteExamples, EncodeExactly) {
  const ByteCase& c = GetParam();
  EXPECT_EQ(hex(c.bytes), encode_ok(c.xml)) << c.what;
}

// An empty header instruction drops the four header bytes, and _stream writes none of its own, so
// most cases show just the bytes in question. In "page switch back", 00 01 selects page 1 for
// trans_new and 00 00 returns to page 0 for br. The suffix in _a32.2 lets one code, 32 or hex 20,
// appear again, since XML forbids two attributes of the same name. A comment leaves the text
// around it in one string, an instruction splits it.
INSTANTIATE_TEST_SUITE_P(
    Documents, ByteExamples,
    testing::Values(
        ByteCase{"log record",
                 "<?header?><logrec><postvar name=\"x\" type=\"string\" value=\"abc\"/></logrec>",
                 "5B A7 20 03 78 00 33 99 36 03 61 62 63 00 01 01"},
        ByteCase{"log post header and footer", "<log name=\"n\" uri=\"/u\" _force=\"content\"/>",
                 "03 01 04 00 DC 20 03 6E 00 34 03 2F 75 00 01 01"},
        ByteCase{"screen with content", "<?header?><screen><br/></screen>", "6B 08 01"},
        ByteCase{"page-1 element", "<?header?><trans_new _force=\"content\"/>", "00 01 45 01"},
        ByteCase{"page switch back", "<?header?><_stream><trans_new/><br/></_stream>", "00 01 05 00 00 08"},
        ByteCase{"explicit page", "<?header?><_stream><?page 1?><trans_new/></_stream>", "00 01 05"},
        ByteCase{"string", "<?header?><_stream>abc</_stream>", "03 61 62 63 00"},
        ByteCase{"two children and a string", "<?header?><p><br/>x<hr/></p>", "65 08 03 78 00 1E 01"},
        ByteCase{"call with the display control",
                 "<?header?><call id=\"pay\" type=\"{tok:0xB7}\" _a68=\"{tok:0xBC}\"/>",
                 "00 01 89 19 03 70 61 79 00 33 B7 44 BC 01"},
        ByteCase{"decimal and hex codes", "<?header?><_e0x3E _a0x44=\"{tok:188}\"/>", "BE 44 BC 01"},
        ByteCase{"token text kept as string", "<?header?><vardcl type=\"string\" value=\"{str:string}\"/>",
                 "BB 33 99 36 03 73 74 72 69 6E 67 00 01"},
        ByteCase{"opaque value", "<?header?><vardcl value=\"{opaque:47 49}\"/>", "BB 36 C3 02 47 49 01"},
        ByteCase{"raw value", "<?header?><vardcl value=\"{raw:}\" name=\"{raw:03 00}\"/>",
                 "BB 36 20 03 00 01"},
        ByteCase{"latin-1 text", "<?header?><p>caf&#xE9; &#xA0;</p>", "65 03 63 61 66 E9 20 A0 00 01"},
        ByteCase{"repeated attribute", "<?header?><postvar name=\"a\" _a32.2=\"b\" _a0x20.3=\"c\"/>",
                 "A7 20 03 61 00 20 03 62 00 20 03 63 00 01"},
        ByteCase{"empty lists", "<?header?><a _force=\"attrs content\"/>", "C5 01 01"},
        ByteCase{"layout dropped, CDATA kept", "<?header?><p>\n  <br/>\n  <![CDATA[ ]]>\n</p>",
                 "65 08 03 20 00 01"},
        ByteCase{"strings split by an instruction", "<?header?><p>a<?raw?>b<!-- c -->c</p>",
                 "65 03 61 00 03 62 63 00 01"},
        ByteCase{"raw and opaque content", "<?header?><p><?raw 01 02?><?opaque?></p>", "65 01 02 C3 00 01"},
        ByteCase{"own header", "<?header 03 01 6A 00?><br/>", "03 01 6A 00 08"},
        ByteCase{"data after the root", "<br/><?raw FF?>", "03 01 04 00 08 FF"}));

// 129 is more than seven bits hold, so the length takes two bytes: 81 carries the upper bits with
// the continuation flag, 01 the lower seven. With the C3 in front and 129 data bytes that makes
// 132.
TEST(TmlcEncode, OpaqueLengthIsAMultiByteInteger) {
  std::string data;
  for (int i = 0; i < 129; ++i) data += "AB";
  const Bytes bytes = encode_ok("<?header?><_stream><?opaque " + data + "?></_stream>");
  ASSERT_EQ(132u, bytes.size());
  EXPECT_EQ(hex("C3 81 01 AB"), Bytes(bytes.begin(), bytes.begin() + 4));
}

// Element and attribute codes start at 5, so table index 0 is code 05; value codes start at 80
// hex. The tables' order is thus part of the format: an entry put in the middle shifts the codes
// after it.
TEST(TmlcEncode, EveryDictionaryNameIsItsCode) {
  for (int32_t i = 0; i < tml_dictionary.element_count; ++i) {
    const std::string name = tml_dictionary.element2name[i];
    EXPECT_EQ(Bytes{static_cast<uint8_t>(i + 5)}, encode_ok("<?header?><" + name + "/>")) << name;
  }
  for (int32_t i = 0; i < tml_dictionary.attr_count; ++i) {
    const std::string name = tml_dictionary.attr2name[i];
    // The encoder refuses this name as an attribute. The entry still takes up its index, so the
    // codes after it stay in step.
    if (name == "unknown") continue;
    // 85 is element a, code 05, with the attribute bit; 03 00 is the empty value as an inline
    // string and 01 ends the list.
    EXPECT_EQ((Bytes{0x85, static_cast<uint8_t>(i + 5), 0x03, 0x00, 0x01}),
              encode_ok("<?header?><a " + name + "=\"\"/>"))
        << name;
  }
  for (int32_t i = 0; i < tml_dictionary.attrvalue_count; ++i) {
    const std::string text = tml_dictionary.attrvalue2str[i];
    EXPECT_EQ((Bytes{0x85, attr_type, static_cast<uint8_t>(0x80 + i), 0x01}),
              encode_ok("<?header?><a type=\"" + text + "\"/>"))
        << text;
  }
}

struct RefusalCase {
  const char* xml;
  const char* error;
};

// Prints the XML with escapes, so that line breaks and bytes outside ASCII stay readable in the
// test's output.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << testing::PrintToString(c.xml); }

class Refusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, SayWhatAndWhere) {
  const tmlc::EncodeResult r = tmlc::encode(GetParam().xml, tml());
  EXPECT_FALSE(r.ok());
  // Looks for a part of the message only, so a case may leave out the line number or the end of
  // the text.
  EXPECT_NE(std::string::npos, r.error.find(GetParam().error)) << r.error;
}

// The first two cases give UTF-8 bytes of characters beyond Latin-1, in text and in an attribute,
// and the line breaks before them set the line to report. Among the numeric names, _a256 does not
// fit in a byte, and _e0x40 would run into the content bit. {raw:0} has half a byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, Refusals,
    testing::Values(RefusalCase{"<tml>\n<p>\xE2\x82\xAC</p></tml>",
                                "line 2: character U+20AC is not in Latin-1"},
                    RefusalCase{"<tml>\n\n<p align=\"\xF0\x9F\x98\x80\"/></tml>",
                                "line 3: character U+1F600 is not in Latin-1"},
                    RefusalCase{"<tml><bogus/></tml>", "line 1: unknown element <bogus>"},
                    RefusalCase{"<tml><unknown/></tml>", "unknown element <unknown>"},
                    RefusalCase{"<tml>\n<p bogus=\"1\"/></tml>", "line 2: unknown attribute bogus"},
                    RefusalCase{"<p unknown=\"1\"/>", "unknown attribute unknown"},
                    RefusalCase{"<p _a1=\"1\"/>", "unknown attribute _a1"},
                    RefusalCase{"<p _a256=\"1\"/>", "unknown attribute _a256"},
                    RefusalCase{"<_e0x40/>", "unknown element"},
                    RefusalCase{"<p align=\"{foo:1}\"/>", "unknown value kind {foo:}"},
                    RefusalCase{"<p align=\"{tok:0x10}\"/>", "{tok:} takes a value token"},
                    RefusalCase{"<p align=\"{raw:0}\"/>", "bad hexadecimal bytes in {raw:}"},
                    RefusalCase{"<p align=\"{str\"/>", "{kind:...}"},
                    RefusalCase{"<p _force=\"all\"/>", "_force takes"},
                    RefusalCase{"<p><?bogus?></p>", "unknown instruction <?bogus?>"},
                    RefusalCase{"<p><?page 256?></p>", "<?page?> takes"},
                    RefusalCase{"<p/><?header?>", "<?header?> must come once"},
                    RefusalCase{"<?header?><_e0x1/>", "global token"}, RefusalCase{"<p></a>", "XML:"}));

}  // namespace
