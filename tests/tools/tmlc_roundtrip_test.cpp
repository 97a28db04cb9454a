#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "tests/tools/tmlc_test_util.h"
#include "tools/tmlc/tmlc_dump.h"
#include "tools/tmlc/tmlc_encode.h"

namespace {

using tmlc_test::Bytes;
using tmlc_test::hex;
using tmlc_test::iml;
using tmlc_test::read_bytes;
using tmlc_test::read_file;
using tmlc_test::tml;

Bytes encode_ok_with(const std::string& xml, const tmlc::Vocabulary& v) {
  const tmlc::EncodeResult r = tmlc::encode(xml, v);
  EXPECT_TRUE(r.ok()) << r.error << "\n" << xml;
  return r.bytes;
}

std::string dump(const Bytes& bytes, const tmlc::Vocabulary& v = tml(),
                 tmlc::HeaderMode mode = tmlc::HeaderMode::Auto) {
  return tmlc::dump(bytes, v, mode);
}

struct FileCase {
  const char* file;
  const char* dict;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.file; }

class Fixtures : public testing::TestWithParam<FileCase> {};

TEST_P(Fixtures, EncodeDumpEncodeGivesTheSameBytes) {
  const tmlc::Vocabulary& v = *tmlc::find_vocabulary(GetParam().dict);
  const Bytes first = encode_ok_with(read_file(std::string(TMLC_DATA_DIR) + "/" + GetParam().file), v);
  const std::string text = dump(first, v);
  EXPECT_EQ(first, encode_ok_with(text, v)) << text;
  EXPECT_EQ(text, dump(encode_ok_with(text, v), v));
}

INSTANTIATE_TEST_SUITE_P(Data, Fixtures,
                         testing::Values(FileCase{"page.xml", "tml"}, FileCase{"log.xml", "tml"},
                                         FileCase{"imglib.xml", "iml"}));

TEST(TmlcDump, ImageLibraryReadsBackAsWritten) {
  const std::string source = read_file(std::string(TMLC_DATA_DIR) + "/imglib.xml");
  const std::string text = dump(encode_ok_with(source, iml()), iml());
  EXPECT_NE(std::string::npos, text.find("<table>\n  <img name=\"a.bmp\" size=\"3\"/>")) << text;
  EXPECT_NE(std::string::npos, text.find("</table>\n<?raw 01 02 03 04 05?>")) << text;
}

TEST(TmlcDump, TheReaderSkipsWhatTheToolWrites) {
  Bytes page = encode_ok_with(read_file(std::string(TMLC_DATA_DIR) + "/page.xml"), tml());
  tml_parser_state ps{};
  bxml_reset();
  parser_init(&ps, page.data(), page.size(), nullptr);
  ps.p += 4;
  ASSERT_EQ(element_tml, get_elem(&ps));
  EXPECT_EQ(0, eat_elem(&ps));
  EXPECT_EQ(ps.limit, ps.p);
}

// Byte documents that no plain XML would give, each read back exactly.
class OddDocuments : public testing::TestWithParam<const char*> {};

TEST_P(OddDocuments, DumpThenEncodeGivesTheBytesBack) {
  const Bytes bytes = hex(GetParam());
  const std::string text = dump(bytes);
  EXPECT_EQ(bytes, encode_ok_with(text, tml())) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, OddDocuments,
    testing::Values("", "03 01", "03 01 04 00", "03 01 6A 00 45 01", "00 01 45 01",
                    "03 01 04 00 00 00 45 01",                    // a switch to the page in force
                    "45 00 01 01",                                // a switch before END
                    "45 00 01 00 00 08 01",                       // two switches in a row
                    "45 00 01 45 00 00 08 01 01",                 // page 1 inside page 0 and back
                    "85 01", "45 01", "C5 01 01",                 // lists with their bit and nothing in them
                    "A7 20 03 61 00 20 03 62 00 20 03 63 00 01",  // one attribute three times
                    "85 20 01",                                   // an attribute without value
                    "85 15 03 00 39 03 00 44 BC 05 B7 01",        // placeholders, code 68, unnamed token
                    "85 05 03 6C 65 66 74 00 01",                 // a token's text as a string
                    "85 20 03 7B 78 7D 00 01",                    // a string that looks like a directive
                    "85 20 03 09 0A 0D 22 26 3C 80 A0 FF 00 01",  // characters XML would change
                    "85 20 03 61 1F 07 00 01",                    // characters XML cannot hold
                    "45 03 61 1F 00 01", "45 03 00 01", "45 03 61 00 03 62 00 01", "45 03 20 00 01",
                    "45 03 0D 00 01", "45 03 20 0A 09 00 01", "45 03 61 0D 0A 62 00 01",
                    "45 03 80 A0 FF 26 00 01",
                    "85 36 C3 80 01 41 01",           // an opaque length longer than needed
                    "45 C3 01 41 C3 00 01",           // opaque content
                    "01 45 01", "08 08 03 61 00 01",  // a stray END, several items
                    "02 04 44 01 42 01",              // tags with codes below 5
                    "03 01 04 00 08 01 FF",           // bytes after the root
                    "3F 7F 01 00 02 3F"));

// Whatever the bytes, a dump re-encodes to them, followed at most by the
// ENDs of the elements that the document left open.
void expect_prefix_round_trip(const Bytes& bytes, const std::string& what) {
  const std::string text = dump(bytes);
  const tmlc::EncodeResult again = tmlc::encode(text, tml());
  ASSERT_TRUE(again.ok()) << what << ": " << again.error << "\n" << text;
  ASSERT_GE(again.bytes.size(), bytes.size()) << what << "\n" << text;
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), again.bytes.begin())) << what << "\n" << text;
  for (std::size_t i = bytes.size(); i < again.bytes.size(); ++i) {
    ASSERT_EQ(0x01, again.bytes[i]) << what << "\n" << text;
  }
}

TEST(TmlcDump, TruncatedDocumentsReadBackAsFarAsTheyGo) {
  const Bytes page = encode_ok_with(read_file(std::string(TMLC_DATA_DIR) + "/page.xml"), tml());
  for (std::size_t len = 0; len <= page.size(); ++len) {
    expect_prefix_round_trip(Bytes(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(len)),
                             "first " + std::to_string(len) + " bytes");
  }
  const std::string cut = dump(Bytes(page.begin(), page.begin() + 40));
  EXPECT_NE(std::string::npos, cut.find("<!-- ")) << cut;
}

TEST(TmlcDump, AnyBytesReadBack) {
  std::mt19937 random(20240312);
  // Mostly the bytes that mean something, so that the shapes are deep.
  const Bytes alphabet = hex("00 01 02 03 05 08 20 45 61 85 8B AF B7 C3 C5 E5 FF 0D 1F A0");
  for (int round = 0; round < 3000; ++round) {
    Bytes bytes(random() % 64);
    for (uint8_t& b : bytes)
      b = random() % 4 == 0 ? static_cast<uint8_t>(random()) : alphabet[random() % alphabet.size()];
    if (round % 2 == 0) bytes.insert(bytes.begin(), {0x03, 0x01, 0x04, 0x00});
    expect_prefix_round_trip(bytes, "round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

TEST(TmlcDump, CorpusReadsBack) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TMLC_CORPUS_DIR)) {
    expect_prefix_round_trip(read_bytes(entry.path().string()), entry.path().filename().string());
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST(TmlcDump, DeepNestingIsCutRaw) {
  Bytes deep(5000, 0x45);
  deep.insert(deep.end(), 5000, 0x01);
  const std::string text = dump(deep);
  EXPECT_NE(std::string::npos, text.find("nesting deeper than 1000"));
  expect_prefix_round_trip(deep, "deep");
}

TEST(TmlcDump, HeaderModes) {
  const Bytes bytes = hex("03 61 00");
  EXPECT_NE(std::string::npos,
            dump(bytes, tml(), tmlc::HeaderMode::No).find("<?header?>\n<_stream>a</_stream>"));
  EXPECT_NE(std::string::npos,
            dump(bytes, tml(), tmlc::HeaderMode::Yes).find("<?header 03 61 00?>\n<_stream/>"));
}

TEST(TmlcDump, ConfigurationDocumentsDropTheNamesPrefixesAndSwitchPagesPerAttribute) {
  const tmlc::Vocabulary& cfgm = *tmlc::find_vocabulary("cfgm");
  const std::string xml =
      "<services_reply><services><subscribe service=\"Cafe\" _a0x114=\"/c\"/></services></services_reply>";
  const Bytes bytes = encode_ok_with(xml, cfgm);
  EXPECT_EQ(hex("03 01 04 00 76 72 B7 3B 03 43 61 66 65 00 00 01 14 03 2F 63 00 01 01 01"), bytes);
  const std::string text = dump(bytes, cfgm);
  EXPECT_NE(std::string::npos, text.find("<subscribe service=\"Cafe\" _a0x114=\"/c\"/>")) << text;
  EXPECT_EQ(bytes, encode_ok_with(text, cfgm));
  // A switch to page 0, or one cut short, is no attribute of its own: the rest reads back raw.
  for (const char* odd : {"03 01 04 00 A9 00 00 17 03 31 00 01", "03 01 04 00 A9 00 01"}) {
    EXPECT_EQ(hex(odd), encode_ok_with(dump(hex(odd), cfgm), cfgm)) << odd;
  }
  EXPECT_FALSE(tmlc::encode("<varlib_configuration _a0=\"x\"/>", cfgm).ok());
}

}  // namespace
