/*
 * Feeds EMV card files to emv_parse_conf() and checks the cards it builds in the global icc_list.
 * Small helpers nest strings from tlv_xml() through app() and card() to emv(), so that a case
 * spells out only the part it changes. A refused file must return -1, say why and leave no cards;
 * an accepted one is compared item by item, with the values the parser adds itself. The list is
 * global, so the fixture power cycles the simulator around each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platforms/simulator/gui/emv_config.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "tests/platforms/simulator/gui/config/trace_lines.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"
#include "tests/support/power_cycle.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The directory is entered before the first power cycle and left after the last one, so both
// cycles run while it exists.
class EmvConfig : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    zuk_test::power_cycle();
  }
  void TearDown() override {
    zuk_test::power_cycle();
    InTempDir::TearDown();
  }

  // Parses the file; the messages traced.
  static std::vector<std::string> parse(const std::string& xml, int expected_rc) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // parser opens the file. Each call replaces the previous content.
    std::ofstream("emv.xml") << xml;
    TraceLines trace;
    EXPECT_EQ(emv_parse_conf("emv.xml"), expected_rc) << xml;
    return trace.take();
  }
};

// The value goes in unescaped, so it must not hold quotes or other XML markup.
std::string tlv_xml(const std::string& tag, const std::string& value) {
  return "<tlv tag=\"" + tag + "\" value=\"" + value + "\"/>";
}

// Every tag an application must give, but those named in `without`.
std::string mandatory(const std::string& without = "") {
  // A case that wants another value for one of these names the tag in `without` and appends its
  // own item; simply adding a second one could be refused as a duplicate, as tag 8f is below.
  const std::pair<const char*, const char*> items[] = {{"4F", "A0000000031010"}, {"5A", "4761739001010010"},
                                                       {"5F20", "JOHN SMITH"},     {"5F24", "251231"},
                                                       {"5F25", "200101"},       {"DF20", "1234"}};
  std::string out;
  // The comparison is by text, so a name that is not in the table leaves out nothing.
  for (const auto& [tag, value] : items)
    if (without != tag) out += tlv_xml(tag, value);
  return out;
}

// The attributes are replaced as a whole: a case that changes the policy has to give the status
// again, or it tests a missing status.
std::string app(const std::string& items, const std::string& attrs = "policy=\"online\" status=\"ok\"") {
  return "<app " + attrs + ">" + items + "</app>";
}

// The default key is 32 hex digits for the 16 bytes of mk. An empty `attrs` gives a card without a
// key.
std::string card(const std::string& apps, const std::string& name = "Visa",
                 const std::string& attrs = "mk=\"00112233445566778899AABBCCDDEEFF\"") {
  return "<card name=\"" + name + "\" " + attrs + ">" + apps + "</card>";
}

std::string emv(const std::string& cards) { return "<emv>" + cards + "</emv>"; }

// A missing item gives an empty result, so a comparison with real bytes fails with a message
// instead of reading through null.
Bytes bytes(const tlv* item) {
  if (item == nullptr) return {};
  return Bytes(item->value.get(), item->value.get() + item->length);
}

// Accepts a null application for the same reason, and chains with bytes().
const tlv* item(const icc_app* a, std::uint16_t tag) { return a != nullptr ? a->find(tag) : nullptr; }

// A missing file is not an error: the result is 0 with one message, and the list stays null.
TEST_F(EmvConfig, NoFileNoCards) {
  TraceLines trace;
  EXPECT_EQ(emv_parse_conf("emv.xml"), 0);
  EXPECT_EQ(trace.take(), std::vector<std::string>{"EmvConfigurationXmlHandler: No EMV config file"});
  EXPECT_EQ(icc_list, nullptr);
}

TEST_F(EmvConfig, RefusedFiles) {
  const std::string kFailed = "EmvConfigurationXmlHandler: Failed to parse EMV config";
  // `message` is only the beginning of the expected line, without the handler's prefix.
  struct Case {
    std::string xml, message;
  };
  const std::string m = mandatory();
  // Several values sit just past a limit. The keys have 31 digits, then 32 with a G; tag 10000 is
  // one more than 16 bits hold; June has no day 31 and 2023 no February 29. A CVM list is 8 bytes
  // of amounts and then rules of 2 bytes, so 18 digits, which are 9 bytes, have a wrong length,
  // while 19 digits do not make whole bytes. The label has 17 letters where 16 is the limit, and
  // the account number 20 digits where 19 is.
  const Case cases[] = {
      {emv(card(app(m, "policy=\"emv\" status=\"ok\""))), "Policy \"emv\" is not supported yet"},
      {emv(card(app(m, "policy=\"maybe\" status=\"ok\""))), "Unknown policy: maybe is specified for the card Visa"},
      {emv(card(app(m, "status=\"ok\""))), "Risk management policy is not specified for the card Visa"},
      {emv(card(app(m, "policy=\"ask\" status=\"gone\""))), "Unknown status: gone is specified for the card Visa"},
      {emv(card(app(m, "policy=\"ask\""))), "Application status is not specified for the card Visa"},
      {emv(card(app(m, "policy=\"ask\" status=\"ok\" x=\"1\""))), "Unexpected attribute x inside <app> of card Visa"},
      {emv(card(app(m), "Visa", "x=\"1\"")), "Unexpected attribute x inside <card>"},
      {emv("<card mk=\"00112233445566778899AABBCCDDEEFF\"/>"), "Name should be specified for the card"},
      {emv(card(app(m), "Visa", "")), "ICC Master Key is not specified for the card Visa"},
      {emv(card(app(m), "Visa", "mk=\"00112233445566778899AABBCCDDEEF\"")),
       "Wrong length of ICC Master Key for the card Visa"},
      {emv(card(app(m), "Visa", "mk=\"00112233445566778899AABBCCDDEEFG\"")),
       "Incorrect ICC Master Key is specified for the card Visa"},
      {emv(card(tlv_xml("4F", "A0000000031010"))), "Unexpected element: tlv"},
      {emv(card(app(m + "<foo/>"))), "Unexpected element: foo"},
      {"<cards/>", "Unexpected element: cards"},
      {emv(card(app(m + tlv_xml("9F99", "00")))), "Unsupported tag 9F99 is specified for the card Visa"},
      {emv(card(app(m + "<tlv value=\"00\"/>"))), "Tag is not specified for the card Visa"},
      {emv(card(app(m + tlv_xml("10000", "00")))), "Incorrect tag is specified for the card Visa"},
      {emv(card(app(m + tlv_xml("8G", "00")))), "Incorrect tag is specified for the card Visa"},
      {emv(card(app(m + "<tlv tag=\"8F\"/>"))), "Value is not specified for tag 8F in the card Visa"},
      {emv(card(app(m + "<tlv tag=\"8F\" value=\"01\" y=\"2\"/>"))), "Unexpected attribute y"},
      {emv(card(app(m + tlv_xml("8f", "01") + tlv_xml("8f", "02")))), "Tag 8f is duplicated for the card Visa"},
      {emv(card(app(mandatory("5A")))), "Some mandatory TLV is missed for the card Visa"},
      {emv(card(app(mandatory("DF20")))), "Some mandatory TLV is missed for the card Visa"},
      {emv(card(app(mandatory("5F24") + tlv_xml("5F24", "250631")))),
       "Incorrect value is specified for the tag 5F24 (card Visa)"},
      {emv(card(app(mandatory("5F24") + tlv_xml("5F24", "230229")))),
       "Incorrect value is specified for the tag 5F24 (card Visa)"},
      {emv(card(app(m + tlv_xml("9F17", "10")))), "Incorrect value is specified for the tag 9F17 (card Visa)"},
      {emv(card(app(m + tlv_xml("8E", "000000000000000005")))), "Incorrect length of the CVM list"},
      {emv(card(app(m + tlv_xml("8E", "0000000000000000050")))),
       "Incorrect value is specified for the tag 8E (card Visa)"},
      {emv(card(app(m + tlv_xml("87", "10")))), "Incorrect value is specified for the tag 87 (card Visa)"},
      {emv(card(app(m + tlv_xml("50", std::string(17, 'L'))))), "Incorrect value is specified for the tag 50 (card Visa)"},
      {emv(card(app(mandatory("5A") + tlv_xml("5A", "12345678901234567890")))),
       "Incorrect value is specified for the tag 5A (card Visa)"},
      {emv(card(app(m + tlv_xml("82", "5C")))), "Incorrect value is specified for the tag 82 (card Visa)"},
      {emv(card(app(m + tlv_xml("5F34", "123")))), "Incorrect value is specified for the tag 5F34 (card Visa)"},
      {emv(card(app(m))) + "<", "parsing error at line 1, column "},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = parse(c.xml, -1);
    // Stops the test before lines[0] and lines[1] are read if fewer were traced.
    ASSERT_GE(lines.size(), 2u) << c.xml;
    // rfind() from position 0 can match only at the start, so this tests a prefix; the last case
    // needs that, as it leaves the column number open.
    EXPECT_EQ(lines[0].rfind("EmvConfigurationXmlHandler: " + c.message, 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], kFailed) << c.xml;
    EXPECT_EQ(icc_list, nullptr) << c.xml;
  }
}

TEST_F(EmvConfig, ARefusalEmptiesTheCardsReadBefore) {
  parse(emv(card(app(mandatory()))), 0);
  ASSERT_NE(icc_list, nullptr);
  // The first two cards are valid and the third lacks 4F. Neither these two nor the card of the
  // earlier call may remain.
  parse(emv(card(app(mandatory()), "A") + card(app(mandatory()), "B") + card(app(mandatory("4F")), "C")), -1);
  EXPECT_EQ(icc_list, nullptr);
}

TEST_F(EmvConfig, CompletedApplication) {
  // The first card has an account number of 15 digits, an own 9F33 and two 9F17 items; the second
  // has two applications with different policies and states, and the pse attribute.
  const std::string file =
      emv(card(app(mandatory("5A") + tlv_xml("5A", "476173900101001") + tlv_xml("9F33", "000000") + tlv_xml("9F17", "05") +
                   tlv_xml("9F17", "02") + tlv_xml("5F34", "1"))) +
          card(app(mandatory() + tlv_xml("50", "MASTERCARD") + tlv_xml("8E", "000000000000000042031E03"),
                   "policy=\"decline\" status=\"aid_blocked\"") +
                   app(mandatory(), "policy=\"online_strict\" status=\"card_blocked\""),
               "Master", "mk=\"00112233445566778899AABBCCDDEEFF\" pse=\"yes\""));
  // An accepted file traces nothing.
  EXPECT_TRUE(parse(file, 0).empty());

  // Cards and applications last of the file first.
  ASSERT_NE(icc_list, nullptr);
  // Master is written second and so heads the list, with Visa behind it.
  const icc_card& master = *icc_list;
  ASSERT_NE(master.next, nullptr);
  const icc_card& visa = *master.next;
  EXPECT_EQ(visa.next, nullptr);
  EXPECT_EQ(master.name, "Master");
  EXPECT_EQ(master.pse, 1);
  EXPECT_EQ(visa.pse, 0);
  EXPECT_EQ(visa.mk[0], 0x00);
  EXPECT_EQ(visa.mk[15], 0xFF);
  ASSERT_NE(master.apps, nullptr);
  // The application written last comes first here too: online_strict with card_blocked, then
  // decline with aid_blocked. The status words are the parser's translation of those names.
  EXPECT_EQ(master.apps->policy, ICC_POLICY_ONLINE_STRICT);
  EXPECT_EQ(master.apps->status, 0x6A81);
  ASSERT_NE(master.apps->next, nullptr);
  EXPECT_EQ(master.apps->next->policy, ICC_POLICY_DECLINE);
  EXPECT_EQ(master.apps->next->status, 0x6283);
  EXPECT_EQ(bytes(master.apps->next->aidName), Bytes({'M', 'A', 'S', 'T', 'E', 'R', 'C', 'A', 'R', 'D'}));
  // The 24 digits of the file's 8E make 12 bytes; Visa, which gives none, gets the 10 bytes listed
  // below.
  EXPECT_EQ(master.apps->next->cvm_list->length, 12);

  const icc_app* a = visa.apps;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->policy, ICC_POLICY_ONLINE);
  EXPECT_EQ(a->status, 0x9000);
  EXPECT_EQ(a->pin_tries_init, 2);  // the last 9F17
  // The 15 digits fill seven and a half bytes, and the last half is padded with F: the final 1
  // becomes 0x1F.
  EXPECT_EQ(bytes(item(a, 0x5A)), (Bytes{0x47, 0x61, 0x73, 0x90, 0x01, 0x01, 0x00, 0x1F}));
  // A single digit is accepted and stored as one byte, 0x01.
  EXPECT_EQ(bytes(item(a, 0x5F34)), Bytes{0x01});
  EXPECT_EQ(bytes(item(a, 0x5F24)), (Bytes{0x25, 0x12, 0x31}));
  // The length is 27 although the name has 10 characters; the name ends at a zero, which is what
  // the next line relies on.
  EXPECT_EQ(item(a, 0x5F20)->length, 27);
  EXPECT_EQ(reinterpret_cast<const char*>(item(a, 0x5F20)->value.get()), std::string("JOHN SMITH"));
  EXPECT_EQ(bytes(a->pin), (Bytes{'1', '2', '3', '4'}));
  EXPECT_EQ(a->aidName->value[4], 0);  // a zero after the stored bytes

  // The file's items, then the defaults, the terminal's items and the
  // kernel's working items, in this order.
  const std::vector<std::pair<std::uint16_t, Bytes>> expected = {
      {0x4F, {0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10}},
      {0x5F20, {}},
      {0x5F24, {}},
      {0x5F25, {}},
      {0xDF20, {}},
      {0x5A, {}},
      {0x9F33, {0x00, 0x00, 0x00}},
      {0x5F34, {}},
      {0x50, {'V', 'I', 'S', 'A'}},
      {0x82, {0x5C, 0x00}},
      {0x8E, {0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x03}},
      {0x8F, {0x99}},
      {0x9F07, {0xFF, 0xC0}},
      {0x9F0D, {0xF0, 0x40, 0x6C, 0x20, 0x00}},
      {0x9F0E, {0x00, 0x10, 0x80, 0x00, 0x00}},
      {0x9F0F, {0xF0, 0x68, 0x7C, 0xF8, 0x00}},
      {0x9F36, {0x00, 0x00}},
      {0x87, {0x01}},
      {0xDF3D, {0x09}},
      {0x9F35, {0x22}},
      {0x9F33, {0xE0, 0xF0, 0xC8}},
      {0x9F40, {0xFF, 0x80, 0xF0, 0xA0, 0x01}},
      {0x95, Bytes(5, 0)},
      {0x9B, Bytes(2, 0)},
      {0x9F26, Bytes(8, 0)},
      {0x9F27, Bytes(1, 0)},
      {0x9F34, Bytes(3, 0)},
      {0x9F37, Bytes(4, 0)},
      {0xDF31, Bytes(1, 0)},
      {0xDF38, Bytes(4, 0)},
  };
  // The indexes below are valid only if the counts agree, so a difference ends the test here.
  ASSERT_EQ(a->tags_num, expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(a->tags[i].tag, expected[i].first) << i;
    // An empty byte list stands for "check the tag only".
    if (!expected[i].second.empty()) {
      EXPECT_EQ(bytes(&a->tags[i]), expected[i].second) << std::hex << a->tags[i].tag;
    }
  }
  // 9F33 occurs at index 6 with the file's zeros and at index 20 with the terminal's value. The
  // tag can't tell them apart, so the address is compared.
  EXPECT_EQ(a->terCap, &a->tags[20]);  // the appended one, not the file's
  EXPECT_EQ(a->cv, &a->tags[29]);
  // The application keeps direct pointers to items besides the list; each must lead to an item
  // with its own tag. The tag is printed in hex on a failure.
  for (const auto& [pointer, tag] :
       {std::pair{a->aid, 0x4F}, {a->aidName, 0x50}, {a->prior, 0x87}, {a->atc, 0x9F36}, {a->tvr, 0x95},
        {a->tsi, 0x9B}, {a->ac, 0x9F26}, {a->cid, 0x9F27}, {a->cvmr, 0x9F34}, {a->un, 0x9F37}, {a->td, 0xDF31},
        {a->pin, 0xDF20}, {a->iac_denial, 0x9F0E}, {a->iac_online, 0x9F0F}, {a->iac_default, 0x9F0D},
        {a->approveCfg, 0xDF3D}, {a->terTyp, 0x9F35}, {a->addTerCap, 0x9F40}, {a->cvm_list, 0x8E}}) {
    ASSERT_NE(pointer, nullptr) << std::hex << tag;
    EXPECT_EQ(pointer->tag, tag);
  }
}

TEST_F(EmvConfig, DatesAndTagsAcrossApplications) {
  // 2024 is a leap year, so this date is accepted, unlike 230229 above. Using the same items in
  // both applications shows that duplicates are counted within one application, not across the
  // card.
  const std::string leap = mandatory("5F24") + tlv_xml("5F24", "240229");
  EXPECT_TRUE(parse(emv(card(app(leap) + app(leap))), 0).empty());
  ASSERT_NE(icc_list, nullptr);
  EXPECT_EQ(bytes(item(icc_list->apps, 0x5F24)), (Bytes{0x24, 0x02, 0x29}));
}

TEST_F(EmvConfig, SampleOfTheRunKit) {
  std::ifstream sample(ZUK_SAMPLE_EMV_XML);
  ASSERT_TRUE(sample.good());
  // The sample is copied so that the parser gets it under the same relative name as the other
  // tests use.
  std::ofstream("emv.xml") << sample.rdbuf();
  TraceLines trace;
  EXPECT_EQ(emv_parse_conf("emv.xml"), 0);
  EXPECT_TRUE(trace.take().empty());
  int cards = 0;
  // Each card sets one of the two flags, so both end up true only if the sample has cards with and
  // without pse.
  bool pse = false, no_pse = false;
  for (const icc_card* c = icc_list; c != nullptr; c = c->next) {
    ++cards;
    (c->pse != 0 ? pse : no_pse) = true;
  }
  EXPECT_GE(cards, 2);
  EXPECT_TRUE(pse && no_pse);
}

}  // namespace
