// Replies: their framing, the root's id, and what the reply handler changes
// (or keeps) whether the document succeeds or fails.
#include <gtest/gtest.h>

#include "browser/cfgm/cfgm_requests.h"
#include "tests/browser/cfgm/cfgm_docs.h"
#include "tests/browser/cfgm/cfgm_fixture.h"
#include "tests/browser/cfgm/test_table.h"

namespace {

using cfgm_test::doc;

// Feeds replies to the parser and to the reply handler and checks what each leaves behind.
// parse_response returns the specific error and traces where reading stopped; reply() goes through
// the handler, which wraps such an error as -32103 and traces that too. Only after a document has
// succeeded is its id stored, both in the service record and in the scope's variables. Ids and
// files that a failed reply must not disturb are therefore set up by a good one first.
class Replies : public CfgmTest {};

// Success without a trace, since an empty body means there is nothing new to apply.
TEST_F(Replies, AnEmptyReplyChangesNothing) {
  EXPECT_EQ(0, reply(g_varlib_autoconfig, {}));
  EXPECT_TRUE(traced.empty());
}

// The first two end within or right after the four leading bytes. The third has 6A where accepted
// documents have 04, and is refused for that before its root is looked at.
TEST_F(Replies, ShortOrForeignDocumentsAreRefusedWithWhereReadingStopped) {
  struct Case {
    Bytes bytes;
    int code;
    const char* text;
  } cases[] = {
      {bytes("03"), -32304, "Unexpected end of BTML, code = -32304"},
      {bytes("03 01 04 00"), -32304, "Unexpected end of BTML, code = -32304"},
      {bytes("03 01 6A 00 A9 01"), -32315, "Bad content, code = -32315"},
  };
  for (Case& c : cases) {
    traced.clear();
    EXPECT_EQ(c.code, parse_response(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), g_varlib_autoconfig));
    // Position 0 and an unknown tag: reading stopped before the first element.
    EXPECT_TRUE(traced_with(std::string("Module: varlib-configuration\n") + c.text + "\nOccured at: 0\n"
                            "Last tag: <unknown...\nAt: 0\nAttr: unknown"))
        << c.code;
  }
}

// In the root's byte, 80 announces an attribute list and 40 announces content. So 29 has neither,
// A9 has a list alone and E9 has both, which is why E9 with nothing behind its list ends too
// early. Attribute 17 is the id and may appear once; 65535 is reserved for "no id" and is refused
// like a missing one.
TEST_F(Replies, TheRootCarriesItsIdAlone) {
  struct Case {
    const char* what;
    const char* body;
    int code;
    const char* last_attribute;
  } cases[] = {
      {"another attribute", "A9 20 03 'x' 00 01", -32309, "cfgm_attribute_name"},
      {"the id twice", "A9 17 03 '1' 00 17 03 '2' 00 01", -32300, "cfgm_attribute_id"},
      {"no id", "A9 01", -32310, "cfgm_attribute_id"},
      {"no list", "29", -32310, "cfgm_attribute_id"},
      {"the id standing for none", "A9 17 03 '65535' 00 01", -32310, "cfgm_attribute_id"},
      {"an id that is no number", "A9 17 03 '1x' 00 01", -32308, "cfgm_attribute_id"},
      {"content ending after the list", "E9 17 03 '1' 00 01", -32304, "cfgm_attribute_id"},
      {"a byte after a root without content", "A9 17 03 '1' 00 01 01", -32327, "cfgm_attribute_id"},
      {"a page-1 attribute", "A9 00 01 14 03 'x' 00 01", -32309, "unknown"},
      {"a page switch cut short", "A9 00 01", -32304, "unknown"},
  };
  for (const Case& c : cases) {
    traced.clear();
    Bytes d = bytes(std::string("03 01 04 00 ") + c.body);
    EXPECT_EQ(c.code, parse_response(d.data(), static_cast<uint32_t>(d.size()), g_varlib_autoconfig)) << c.what;
    // A missing id is reported under the id's name although it was not read. An attribute from
    // another page has no name here and is traced as unknown.
    EXPECT_TRUE(traced_with(std::string("Attr: ") + c.last_attribute)) << c.what;
  }
  // The smallest accepted document: a root with its id and no content. 65537 is id 1, version 1.
  Bytes ok = bytes("03 01 04 00 A9 17 03 '65537' 00 01");
  EXPECT_EQ(0, parse_response(ok.data(), static_cast<uint32_t>(ok.size()), g_varlib_autoconfig));
}

TEST_F(Replies, AFailedDocumentIsTracedAndCleared) {
  const std::string id = activate("Shop");
  Bytes d = doc("table_small");
  // One byte short, so the rows before the cut have been read when the error appears.
  d.resize(d.size() - 1);
  EXPECT_EQ(-32103, reply(cfgm_test::test_object(), d));
  // Two traces are expected: the parser's, with the exact cause, and the handler's, with the code
  // its caller gets.
  EXPECT_TRUE(traced_with("Module: test-configuration\nUnexpected end of BTML, code = -32304"));
  EXPECT_TRUE(traced_with("Module: test-configuration\nUnable to parse server response (-32103)\n"));
  // Neither the temporary file nor a finished table may remain, and the card parser must not be
  // told to load anything.
  EXPECT_FALSE(exists("c:/cfgm/c" + id + "ttt"));
  EXPECT_FALSE(exists("c:/cfgm/c" + id + "ttb"));
  EXPECT_TRUE(parser_calls.empty());

  EXPECT_EQ(0, reply(cfgm_test::test_object(), doc("table_small")));
  EXPECT_FALSE(exists("c:/cfgm/c" + id + "ttt"));
  EXPECT_TRUE(exists("c:/cfgm/c" + id + "ttb"));
  // The same document uncut leaves the finished table and starts the parser once.
  EXPECT_EQ(std::vector<std::string>{"test:init"}, parser_calls);
}

TEST_F(Replies, ADocumentCutShortKeepsTheOldIdForTheNextRequest) {
  const std::string id = activate("Shop");
  ASSERT_EQ(0, reply(g_varlib_autoconfig, doc("varlib_bare")));
  // The record holds id and version packed, 0x00010002; the scope holds them apart, as 1 and 2.
  EXPECT_EQ(0x00010002u, cfg_id(id.c_str(), cfgm_cfg::varlib));
  tml_scope* scope = *VarlibGetScope(nullptr);
  EXPECT_EQ(1, read_int(scope, "cfgm.var_id"));
  EXPECT_EQ(2, read_int(scope, "cfgm.var_ver"));

  Bytes cut = doc("varlib_kinds");
  // Cut at the end, so the root and its new id have already been read when parsing fails. Storing
  // the id at that point would make the next request claim a configuration that was not fully
  // applied.
  cut.resize(cut.size() - 3);
  EXPECT_EQ(-32103, reply(g_varlib_autoconfig, cut));
  EXPECT_EQ(0x00010002u, cfg_id(id.c_str(), cfgm_cfg::varlib));
  EXPECT_EQ(1, read_int(scope, "cfgm.var_id"));

  ASSERT_EQ(0, cfgm_send_requests(id.c_str(), 1));
  // The fourth request is the variable library's, and 65538 is still the old 0x00010002.
  EXPECT_EQ(bytes("03 01 04 00 F4 3B 03 'Shop' 00 01 9A 20 03 'varlib-configuration' 00 17 03 '65538' 00 01 01"),
            posts.at(3).body);
}

TEST_F(Replies, AnIdGoesToAServiceRecordThatExists) {
  service_set_current_id("0FFF");  // a current service the manager does not know
  // The document itself is good; the failure comes from storing its id, as the trace with -34406
  // shows.
  EXPECT_EQ(-32103, reply(cfgm_test::test_object(), doc("table_small")));
  EXPECT_TRUE(traced_with("code = -34406"));
}

TEST_F(Replies, AServicesReplyIsSavedWithTheList) {
  ASSERT_EQ(0, reply(g_service_autoconfig, doc("services_subscribe")));
  // The checks below must hold for the list as read back, not just for the one the reply changed
  // in memory.
  ASSERT_EQ(0, reload());
  auto cafe = ServiceNameGetInfo("Cafe");
  ASSERT_TRUE(cafe.ok());
  EXPECT_EQ(SRV_SU_SUBSCRIBED, (*cafe)->subscription);
  // 131073 is 2 * 65536 + 1.
  EXPECT_EQ(131073u, (*cafe)->subscription_id);
  EXPECT_EQ("/cafe/start.tml", (*cafe)->uri);
}

TEST_F(Replies, TheErrorCallbackGivesTheCodeBack) {
  // The callback takes a pointer to a non-const object, hence the cast; its result is the code it
  // was given, so the caller can return it directly.
  EXPECT_EQ(-32404, cfgm_error_process(-32404, const_cast<autoconfig_object*>(&g_mag_autoconfig)));
}

}  // namespace
