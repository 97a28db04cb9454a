// The attribute readers of configuration documents.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "browser/cfgm/cfgm_attrs.h"
#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/tmlparse/bxml_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An inline string is the byte 0x03, the characters and a closing NUL, so "7" becomes 03 37 00 and
// an empty text 03 00.
Bytes str_i(const std::string& text) {
  Bytes out{0x03};
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  return out;
}

// Joins tokens and strings into one document: cat({{cfgm_attribute_key}, str_i("1")}) is the key's
// token followed by 03 31 00.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A document over `bytes` read with the configuration dictionary.
class Doc {
 public:
  // The bytes move into the member before parser_init takes their address, so the cursor points at
  // storage that lives as long as `ps`. bxml_reset and set_dictionary take no parser state: what
  // they change is shared, so the tests finish reading one Doc before they build the next.
  explicit Doc(Bytes bytes) : bytes_(std::move(bytes)) {
    bxml_reset();
    set_dictionary(&cfgm_dictionary);
    parser_init(&ps, bytes_.data(), bytes_.size(), nullptr);
  }
  ~Doc() { bxml_reset(); }
  // A copy's `ps` would still point into the first object's bytes.
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;

  tml_parser_state ps{};

 private:
  Bytes bytes_;
};

// Digits are paired from the right, so "12345" gives 45, 23 and then 01 with a zero in the high
// half. The result counts the bytes used, three here and one for "7". Seven digits do not fit
// three bytes and are refused with the same code as an empty text or a letter.
TEST(CfgmReaders, BcdPacksTheLastPairFirst) {
  const struct Case {
    const char* digits;
    int result;
    Bytes packed;
  } cases[] = {
      {"12345", 3, {0x45, 0x23, 0x01}},
      {"7", 1, {0x07, 0x00, 0x00}},
      {"123456", 3, {0x56, 0x34, 0x12}},
      {"", -32307, {}},
      {"1234567", -32307, {}},
      {"12a", -32307, {}},
  };
  for (const Case& c : cases) {
    Doc doc(str_i(c.digits));
    // Filled with 0xEE so that the zeros expected after a short number, 07 00 00 for "7", prove
    // that the reader writes the unused bytes too.
    uint8_t out[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_EQ(c.result, read_bcd(&doc.ps, out, sizeof out)) << c.digits;
    if (c.result > 0) {
      EXPECT_EQ(c.packed, Bytes(out, out + 3)) << c.digits;
    }
  }
}

// The text "true" and the token for yes are both refused with -32308: the reader compares tokens
// and does not interpret words.
TEST(CfgmReaders, BooleansAreValueTokensOnly) {
  const struct Case {
    Bytes value;
    int result;
    uint8_t stored;
  } cases[] = {
      {{cfgm_attrvalue_true}, 0, 1},
      {{cfgm_attrvalue_false}, 0, 0},
      {str_i("true"), -32308, 255},
      {{cfgm_attrvalue_yes}, -32308, 255},
  };
  for (const Case& c : cases) {
    Doc doc(cat({{cfgm_attribute_active}, c.value}));
    // 255 is neither of the two stored values, so a refused value shows that it left the output
    // alone.
    uint8_t value = 255;
    EXPECT_EQ(c.result, read_bool_attr(&doc.ps, &value));
    EXPECT_EQ(c.stored, value);
  }
  // The same bytes as the first case, but the output starts at 0 instead of 255. The reader takes
  // that as an attribute already given and answers -32300, so a caller has to preset 255 before
  // the first read.
  Doc doc({cfgm_attribute_active, cfgm_attrvalue_true});
  uint8_t value = 0;
  EXPECT_EQ(-32300, read_bool_attr(&doc.ps, &value));
}

// `sign` admits a minus but no plus, and also moves the range: without it values run to
// 4294967295, with it from -2147483648, and 2147483648 is already too large. An empty text is 0
// when `empty_as_zero` is set and an error otherwise.
TEST(CfgmReaders, NumbersAreDigitsOnly) {
  const struct Case {
    const char* text;
    bool sign;
    bool empty_as_zero;
    int result;
    int64_t value;
  } cases[] = {
      {"12", false, false, 0, 12},
      {" 12", false, false, -32308, 0},
      {"12a", false, false, -32308, 0},
      {"+12", true, false, -32308, 0},
      {"-12", true, false, 0, -12},
      {"-12", false, false, -32308, 0},
      {"", false, true, 0, 0},
      {"", false, false, -32308, 0},
      {"4294967295", false, false, 0, 4294967295},
      {"4294967296", false, false, -32308, 0},
      {"-2147483648", true, false, 0, -2147483648LL},
      {"2147483648", true, false, -32308, 0},
  };
  for (const Case& c : cases) {
    // The cursor starts on the attribute's own token; the value's text follows it.
    Doc doc(cat({{cfgm_attribute_key}, str_i(c.text)}));
    const char* text = nullptr;
    int64_t value = 0;
    EXPECT_EQ(c.result, parse_num_string(&doc.ps, &text, &value, c.sign, c.empty_as_zero)) << c.text;
    EXPECT_EQ(c.value, value) << c.text;
  }
  Doc doc(cat({{cfgm_attribute_key}, str_i("1")}));
  // A text pointer that is not null marks the attribute as read before, so even a good number
  // gives -32300.
  const char* given = "earlier";
  int64_t value = 0;
  EXPECT_EQ(-32300, parse_num_string(&doc.ps, &given, &value, false, false));
  // The document ends right after the token, with no value to read: -32304.
  Doc cut({cfgm_attribute_key});
  const char* none = nullptr;
  EXPECT_EQ(-32304, parse_num_string(&cut.ps, &none, &value, false, false));
  // 100 would fit the one-byte field, yet it is refused: the limit for a position or length is
  // below what the type can hold.
  Doc position(cat({{cfgm_attribute_edp}, str_i("100")}));
  uint8_t field = 0;
  EXPECT_EQ(-32308, read_pos_or_len(&position.ps, &none, &field));
}

// A record of a key and a name of 4 characters.
struct Record {
  // Bytes 0 and 1 take the key, 2 to 5 the name's characters with byte 6 left zero behind them,
  // and 7 is the verdict's place.
  uint8_t bytes[8] = {};
};
// Each row gives the offset in the record, the attribute, the field type, the size for a string,
// and whether the attribute is required. The key alone is required here.
constexpr attr_parse kRecordAttrs[] = {
    {0, cfgm_attribute_key, CFGM_FIELD_UINT16, 0, true},
    {2, cfgm_attribute_name, CFGM_FIELD_STRING, 4, false},
    {7, cfgm_attribute_verdict, 10, 0, false},  // no such type: the attribute is refused
};

// The document holds name, key 7, key 8 and verdict in that order, and each parse_attr call
// handles one of them. The rows from init_attrs remember what was read, while the values go
// straight into the record they were made for.
TEST(CfgmReaders, TableAttributesAreReadOncePerElement) {
  Doc doc(cat({{cfgm_attribute_name}, str_i("longer"), {cfgm_attribute_key}, str_i("7"), {cfgm_attribute_key},
               str_i("8"), {cfgm_attribute_verdict}, str_i("1")}));
  Record first;
  std::vector<bxml_attr> rows = init_attrs(kRecordAttrs, first.bytes);
  // Nothing is read yet, so the required key is missing; attr_last then names it.
  EXPECT_EQ(-32310, check_attrs(&doc.ps, rows));
  EXPECT_EQ(cfgm_attribute_key, doc.ps.attr_last);
  EXPECT_EQ(0, parse_attr(&doc.ps, rows));
  // "longer" is cut to its 4 characters without an error, and the key's bytes are still zero.
  EXPECT_EQ(Bytes({0, 0, 'l', 'o', 'n', 'g', 0, 0}), Bytes(first.bytes, first.bytes + 8));
  EXPECT_EQ(0, parse_attr(&doc.ps, rows));
  EXPECT_EQ(0, check_attrs(&doc.ps, rows));
  // Key 8 meets rows that already took key 7. The refusal does not consume it, which is why the
  // fresh rows below read 8 and not the verdict.
  EXPECT_EQ(-32300, parse_attr(&doc.ps, rows));
  // The next element's rows take the attribute again (the refused one is
  // still under the cursor).
  Record second;
  rows = init_attrs(kRecordAttrs, second.bytes);
  EXPECT_EQ(0, parse_attr(&doc.ps, rows));
  EXPECT_EQ(8, second.bytes[0]);
  EXPECT_EQ(-32309, parse_attr(&doc.ps, rows));
}

// A zero byte, a page and a code make one extended attribute: 00 01 14 is code 0x14 on page 1.
TEST(CfgmReaders, ExtendedAttributesNameAPageForOneAttribute) {
  Doc doc({0x00, 0x01, 0x14, 0x03, 'x', 0x00, 0x17});
  EXPECT_EQ(cfgm_attribute_service_uri, get_extended_attr(&doc.ps));
  EXPECT_EQ(0x14, *doc.ps.p);  // on the code's last byte, as a value's reader wants
  Doc cut({0x00, 0x01});
  // The result is 16 bits wide, and 0x81D0 read as signed is -32304, the code for a document that
  // ends too early.
  EXPECT_EQ(static_cast<int16_t>(0x81D0), get_extended_attr(&cut.ps));
}

// The tokens are picked at the edges of the named runs: 46 and 48 have names and 47 between them
// has none, and likewise 62 against 63 and 276 against 277.
TEST(CfgmReaders, TraceNamesGoByToken) {
  // Not read from; its constructor installs the configuration dictionary for the lookups below.
  const Doc doc({});
  const struct {
    uint16_t token;
    const char* element;
  } elements[] = {
      {5, "cfgm_element_aid"},        {42, "transaction"},           {43, "transaction-id"},
      {46, "message-response"},       {47, "unknown"},               {48, "cfgm_element_hash"},
      {62, "cfgm_element_disable"},   {63, "unknown"},               {268, "cfgm_element_acqu_id"},
      {276, "cfgm_element_kern_app_lev"}, {277, "unknown"},
  };
  for (const auto& e : elements) EXPECT_STREQ(e.element, get_element_name(e.token)) << e.token;
  EXPECT_STREQ("cfgm_attribute_aap", get_attribute_name(5));
  EXPECT_STREQ("cfgm_attribute_status", get_attribute_name(62));
  EXPECT_STREQ("unknown", get_attribute_name(cfgm_attribute_service_uri));
}

// The room is five bytes, which base64 writes as 8 characters. A text of 12 is refused by its
// length with -32302, whereas 8 characters without padding decode to six bytes and give -32307.
TEST(CfgmReaders, Base64ValuesOfTheirLength) {
  const struct Case {
    const char* text;
    int length;  // the room's length wanted when -1, else the length given back
    int result;
  } cases[] = {
      {"AQIDBAU=", -1, 0},  // 01 02 03 04 05
      {"AQIDBA==", -1, -32307},
      {"AQIDBA==", 4, 0},
      {"AQIDBAUG", 0, -32307},      // six bytes
      {"AQIDBAUGBwgJ", 0, -32302},  // longer than any text of five bytes
      {"AQ!DBAU=", 0, -32307},
  };
  for (const Case& c : cases) {
    Doc doc(str_i(c.text));
    uint8_t data[5] = {};
    uint8_t length = 0;
    // Without a length pointer the value has to fill the room exactly; with one, a shorter value
    // passes and its size is given back. So "AQIDBA==", four bytes, fails in the second case and
    // passes in the third.
    EXPECT_EQ(c.result, read_base64(&doc.ps, data, c.length < 0 ? nullptr : &length, sizeof data)) << c.text;
    if (c.length >= 0) {
      EXPECT_EQ(c.length, length) << c.text;
    }
  }
  // The tag's 0x40 bit says that the element has content, which then runs up to a closing 0x01.
  const auto tac = [](uint8_t tag) { return cfgm_element_tac_denial | tag; };
  Doc content(cat({{static_cast<uint8_t>(tac(0x40))}, str_i("AQIDBAU="), {0x01}}));
  uint8_t data[5] = {};
  EXPECT_EQ(0, read_elem_base64(&content.ps, cfgm_element_tac_denial, data, nullptr, sizeof data));
  EXPECT_EQ(Bytes({1, 2, 3, 4, 5}), Bytes(data, data + 5));
  // Two empty elements, one for each read below: the first gives length 0 in place of the preset
  // 9, the second fails because no bytes are not five.
  Doc empty({static_cast<uint8_t>(tac(0)), static_cast<uint8_t>(tac(0))});
  uint8_t length = 9;
  EXPECT_EQ(0, read_elem_base64(&empty.ps, cfgm_element_tac_denial, data, &length, sizeof data));
  EXPECT_EQ(0, length);
  EXPECT_EQ(-32307, read_elem_base64(&empty.ps, cfgm_element_tac_denial, data, nullptr, sizeof data));
  // A different element than the one asked for: -32314.
  Doc other({static_cast<uint8_t>(cfgm_element_tac_online)});
  EXPECT_EQ(-32314, read_elem_base64(&other.ps, cfgm_element_tac_denial, data, &length, sizeof data));
  // 0x02 stands where the closing 0x01 belongs, so the value decodes but the element is refused
  // with -32305.
  Doc unclosed(cat({{static_cast<uint8_t>(tac(0x40))}, str_i("AQIDBAU="), {0x02}}));
  EXPECT_EQ(-32305, read_elem_base64(&unclosed.ps, cfgm_element_tac_denial, data, nullptr, sizeof data));
}

}  // namespace
