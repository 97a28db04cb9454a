// The attribute-table reader over a vocabulary of its own, as another
// document family would bring: rows name attribute codes only.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "browser/tmlparse/bxml_attr_table.h"
#include "browser/tmlparse/bxml_errors.h"
#include "tests/browser/tmlparse/bxml_doc.h"

namespace {

// A name's position gives its code: attribute names count up from 5 and value names from 0x80, so
// "port" at index 1 is kPort = 6 and "auto" at index 2 is kAuto = 0x82. Reordering either array
// means renumbering the constants below.
constexpr const char* kAttrNames[] = {"host", "port", "mode", "note"};
constexpr const char* kValueNames[] = {"on", "off", "auto"};
constexpr bxml_dictionary kDictionary = bxml_make_dictionary({}, kValueNames, kAttrNames);
// kOther is one past the four names and has no row in Settings::read, so it stands for an
// attribute the table does not know.
constexpr uint8_t kHost = 5, kPort = 6, kMode = 7, kNote = 8, kOther = 9;
constexpr uint8_t kOn = 0x80, kOff = 0x81, kAuto = 0x82;
// kAuto is left out on purpose of the choices: the vocabulary names it, yet a mode row must refuse
// it.
constexpr bxml_token_choice kModes[] = {{kOn, 1}, {kOff, 0}};

// host (text, required), port (1..65535, once), mode (on/off), note (skipped).
struct Settings {
  const char* host = nullptr;
  uint32_t port = 0;
  bool port_given = false;
  // Neither of the values kModes can store, so a mode that was not given differs from off, which
  // is 0.
  int mode = -1;

  // The rows hold pointers to this object's fields, so they are built anew on each call and used
  // only while it runs.
  int read(tml_parser_state* ps, uint8_t tag, bxml_others others = bxml_others::refused) {
    bxml_attr rows[] = {
        bxml_attr::text(kHost, &host).required(),
        bxml_attr::number(kPort, &port, 1, 65535).once().given(&port_given),
        bxml_attr::token(kMode, &mode, kModes),
        bxml_attr::skip(kNote),
    };
    return bxml_read_attrs(ps, tag, rows, others);
  }
};

std::vector<uint8_t> list(std::initializer_list<std::vector<uint8_t>> attrs) {
  std::vector<uint8_t> out;
  for (const auto& a : attrs) out.insert(out.end(), a.begin(), a.end());
  out.push_back(BXML_END);
  return out;
}

// Each document sets the vocabulary after BxmlDoc has reset the reader.
class AttrTableTest : public testing::Test {
 protected:
  // The dictionary is set without a parser state, so it outlives the document and would carry over
  // into the next test.
  void TearDown() override { bxml_reset(); }
};

struct ListCase {
  const char* what;
  std::vector<uint8_t> bytes;
  int result;
  std::size_t p_after;  // where reading stopped
  uint16_t attr_last;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.what; }

class AttrTableList : public AttrTableTest, public testing::WithParamInterface<ListCase> {};

// After success p is past END: 4 bytes of host, 5 of port, 2 of mode, 2 of note and END make 14.
// An unknown or repeated attribute leaves p on its start byte, while a value that was read but not
// accepted leaves p behind it. attr_last names the attribute at fault, even a required one that is
// absent from the list.
TEST_P(AttrTableList, ReadsOrRefuses) {
  const ListCase& c = GetParam();
  BxmlDoc doc(c.bytes);
  set_dictionary(&kDictionary);
  Settings s;
  EXPECT_EQ(c.result, s.read(&doc.ps, BXML_TAG_ATTRS));
  EXPECT_EQ(c.p_after, doc.offset());
  EXPECT_EQ(c.attr_last, doc.ps.attr_last);
}

// Four bytes (code, STR_I, 'h', 0), so what follows it in a case starts at offset 4.
const std::vector<uint8_t> kHostH = attr_str(kHost, "h");

INSTANTIATE_TEST_SUITE_P(
    Lists, AttrTableList,
    testing::Values(
        ListCase{"all given", list({kHostH, attr_str(kPort, "80"), {kMode, kOff}, {kNote, kAuto}}), 0, 14, kNote},
        ListCase{"no row: refused where it stands", list({kHostH, attr_str(kOther, "x")}), BXML_ERR_ATTR, 4, kOther},
        ListCase{"a needed one missing is named", list({attr_str(kPort, "80")}), BXML_ERR_ATTR_MISSING, 6, kHost},
        ListCase{"a second port refused before its value", list({kHostH, attr_str(kPort, "1"), attr_str(kPort, "2")}),
                 BXML_ERR_ATTR_REDEFINED, 8, kPort},
        ListCase{"a token outside the choices", list({kHostH, {kMode, kAuto}}), BXML_ERR_ATTR_VALUE, 6, kMode},
        ListCase{"a number out of range", list({kHostH, attr_str(kPort, "0")}), BXML_ERR_ATTR_VALUE, 8, kPort},
        ListCase{"no number", list({kHostH, attr_str(kPort, "x")}), BXML_ERR_GET_INT, 8, kPort},
        ListCase{"a list cut short", {kHost}, BXML_ERR_UNEXPECTED_END, 1, kHost}));

// The port comes before the host here: a list need not follow the order of the rows.
TEST_F(AttrTableTest, StoresEachValueAndTellsWhatWasGiven) {
  BxmlDoc doc(list({attr_str(kPort, "8080"), kHostH, {kMode, kOn}}));
  set_dictionary(&kDictionary);
  Settings s;
  ASSERT_EQ(0, s.read(&doc.ps, BXML_TAG_ATTRS));
  EXPECT_STREQ("h", s.host);
  EXPECT_EQ(8080u, s.port);
  EXPECT_TRUE(s.port_given);
  EXPECT_EQ(1, s.mode);
}

TEST_F(AttrTableTest, WithoutAListOnlyTheNeededAreChecked) {
  BxmlDoc doc{BXML_END};
  set_dictionary(&kDictionary);
  Settings s;
  // Tag 0 says there is no attribute list, so the END byte is left unread, but the required host
  // is still missed.
  EXPECT_EQ(BXML_ERR_ATTR_MISSING, s.read(&doc.ps, 0));
  EXPECT_EQ(0u, doc.offset());
  EXPECT_EQ(kHost, doc.ps.attr_last);
}

TEST_F(AttrTableTest, OthersCanBeSteppedOver) {
  BxmlDoc doc(list({attr_str(kOther, "x"), kHostH}));
  set_dictionary(&kDictionary);
  Settings s;
  ASSERT_EQ(0, s.read(&doc.ps, BXML_TAG_ATTRS, bxml_others::skipped));
  EXPECT_STREQ("h", s.host);
  EXPECT_EQ(doc.bytes.size(), doc.offset());
}

// An empty list gives BXML_ELEM_END instead of an error. A second host is not reported as
// redefined: after one attribute only END may follow, so the result is
// BXML_ERR_ELEMENT_NOT_CLOSED.
TEST_F(AttrTableTest, OneAttributeListHoldsExactlyIt) {
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int result;
  } cases[] = {{"it alone", list({kHostH}), 0},
               {"empty", list({}), BXML_ELEM_END},
               {"another", list({attr_str(kPort, "1")}), BXML_ERR_ATTR},
               {"a second", list({kHostH, kHostH}), BXML_ERR_ELEMENT_NOT_CLOSED}};
  for (const auto& c : cases) {
    BxmlDoc doc(c.bytes);
    set_dictionary(&kDictionary);
    const char* host = nullptr;
    bxml_attr row = bxml_attr::text(kHost, &host);
    EXPECT_EQ(c.result, bxml_read_one_attr(&doc.ps, row)) << c.what;
  }
}

}  // namespace
