// The transaction post and the reply to a submit.
#include "tests/browser/trans/trans_fixture.h"

namespace {

using namespace http_test;

// These tests check the message txn_create_post builds, the way txn_submit_post sends it, and the
// way txn_sub_resp stores a reply's fields into variables. The values set in SetUp reappear in the
// expected bytes, so the id 17 and the amount 500 must change in both places together. The helpers
// nest: field makes one name and value pair, response wraps it in a whole reply, and answer hands
// such bytes to the reader with no peer involved.
class TransPostTest : public TransTest {
 protected:
  void SetUp() override {
    TransTest::SetUp();
    set_int("transaction.id", 17);
    set_int("transaction.message.id", 4);
    set_text("transaction.message.resend", "0");
    set_int("transaction.amount", 500);
  }

  static Bytes field(std::string_view name, std::string_view value) {
    return cat({{0xAD, 0x20}, str(name), {0x37}, str(value), {0x01}});
  }
  // The reply to a submit with one field.
  static Bytes response(std::string_view name, std::string_view value) {
    // Starts with the same six bytes as a post, but has 0x6E where the post has 0x6C. The last two
    // 0x01 bytes close what was opened around the field, which ends with a 0x01 of its own.
    return cat({{0x03, 0x01, 0x04, 0x00, 0x6A, 0x6B}, str("17"), {0x01, 0x6E}, field(name, value), {0x01, 0x01}});
  }
  static int answer(Bytes reply) { return txn_sub_resp(reply.data(), static_cast<uint32_t>(reply.size()), scope); }
};

TEST_F(TransPostTest, ThePostCarriesTheMessageFieldsThenThePostVariables) {
  post_vars pv;
  pv.names = {"transaction.message", "transaction", "transaction.amount", "transaction.message.id"};
  Bytes out(TRANS_POST_SIZE);
  const int n = txn_create_post(scope, pv, out);
  ASSERT_GT(n, 0);
  out.resize(static_cast<std::size_t>(n));
  // Of the four names listed only transaction.amount adds a field: transaction.message.id is
  // already among the message fields and is not repeated, and the two names of whole structures
  // add nothing.
  const Bytes expected = cat({{0x03, 0x01, 0x04, 0x00, 0x6A, 0x6B},
                              str("17"),
                              {0x01, 0x6C},
                              field("transaction.message.id", "4"),
                              field("transaction.message.date", "24 05 2012 10:00:07 GMT"),
                              field("transaction.message.resend", "0"),
                              field("transaction.amount", "500"),
                              {0x01, 0x01}});
  EXPECT_EQ(expected, out);
  // Every byte is checked against the room.
  Bytes small(static_cast<std::size_t>(n - 1));
  EXPECT_EQ(-32306, txn_create_post(scope, pv, small));
  EXPECT_EQ(TRANS_ERR_POST, txn_create_post(scope, post_vars{}, out));
  pv.names = {"no.such.variable"};
  // Back to full room, so that the unknown name is the only reason left for an error.
  out.resize(TRANS_POST_SIZE);
  EXPECT_EQ(TRANS_ERR_VAR, txn_create_post(scope, pv, out));
}

TEST_F(TransPostTest, ASubmitPostsAndWritesTheReply) {
  const Bytes answer_bytes = response("transaction.authcode", "A1");
  peer().replies["/vas/txn"] = reply("text/xml", as_text(answer_bytes));
  txn_submit step;
  VarlibValrefSet(&step.tgt, VALREF_STRING, "/vas/txn", 0);
  step.postvars.names = {"transaction.amount"};
  char uri[URL_MAX_LENGTH + 1] = {};
  ASSERT_EQ(0, txn_submit_post(scope, step, uri));
  EXPECT_EQ("A1", read_string(scope, "transaction.authcode"));
  EXPECT_EQ(0, uri[0]);
  ASSERT_EQ(1u, peer().requests.size());
  Bytes post(TRANS_POST_SIZE);
  // The post is built again after the submit, which works because the reply changed only the
  // authcode, and that is not posted.
  post.resize(static_cast<std::size_t>(txn_create_post(scope, step.postvars, post)));
  const Bytes& request = peer().requests[0];
  // Compared from the end backwards, since the body is the tail of the request and whatever
  // precedes it does not matter here.
  EXPECT_TRUE(std::equal(post.rbegin(), post.rend(), request.rbegin()));
  // An address longer than 128 characters is refused, not cut.
  VarlibValrefSet(&step.tgt, VALREF_STRING, ("/vas/" + std::string(124, 'a')).c_str(), 0);
  // Five characters of "/vas/" and 124 more make 129, one too many.
  EXPECT_EQ(TRANS_ERR_VAR, txn_submit_post(scope, step, uri));
  // Still the one request from before: the refusal comes ahead of any sending.
  EXPECT_EQ(1u, peer().requests.size());
}

// A sale the day's totals could not count once approved (its total's
// amount or count past 32 bits) is not sent; one that just fits is, and
// another type or currency has a total of its own.
TEST_F(TransPostTest, ASaleTheTotalsCannotCountIsNotSent) {
  peer().replies["/vas/txn"] = reply("text/xml", as_text(response("transaction.authcode", "A1")));
  set_text("transaction.type", "01");
  set_text("transaction.currency", "978");
  txn_submit step;
  VarlibValrefSet(&step.tgt, VALREF_STRING, "/vas/txn", 0);
  step.postvars.names = {"transaction.amount"};
  const auto total = [](uint32_t count, uint32_t amount) {
    // One total takes 13 bytes: two of type, three of currency, then the count at offset 5 and the
    // amount at offset 9, both little-endian.
    Bytes t{'0', '1', '9', '7', '8', 0, 0, 0, 0, 0, 0, 0, 0};
    zuk::le::write32(t, 5, count);
    zuk::le::write32(t, 9, amount);
    return t;
  };
  struct Case {
    const char* what;
    Bytes storage;
    const char* currency;
    // Each sale adds 500 to the amount and 1 to the count. UINT32_MAX - 500 therefore ends exactly
    // at the limit, while UINT32_MAX - 499 would pass it by one.
    int rc;
  } cases[] = {
      {"the amount just fits", total(3, UINT32_MAX - 500), "978", 0},
      {"the amount one past", total(3, UINT32_MAX - 499), "978", TRANS_ERR_RECSTORE},
      {"the count full", total(UINT32_MAX, 0), "978", TRANS_ERR_RECSTORE},
      {"another currency", total(3, UINT32_MAX), "840", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_storage(c.storage);
    set_text("transaction.currency", c.currency);
    // Requests pile up over the cases, so each one is measured against the number before it.
    const std::size_t before = peer().requests.size();
    char uri[URL_MAX_LENGTH + 1] = {};
    EXPECT_EQ(c.rc, txn_submit_post(scope, step, uri));
    EXPECT_EQ(before + (c.rc == 0 ? 1 : 0), peer().requests.size());
  }
}

TEST_F(TransPostTest, TheReplyIsReadStrictly) {
  struct Case {
    const char* what;
    Bytes reply;
    int rc;
    std::string authcode;
  };
  const Bytes ok = response("transaction.authcode", "A1");
  Bytes switched = ok;
  // Offset 4 is just behind the four header bytes, ahead of 0x6A.
  switched.insert(switched.begin() + 4, {0x00, 0x00});
  Bytes page1 = ok;
  page1.insert(page1.begin() + 13, {0x00, 0x01});  // before the field's name attribute
  Bytes reversed = cat({{0x03, 0x01, 0x04, 0x00, 0x6A, 0x6B}, str("17"), {0x01, 0x6E, 0xAD, 0x37}, str("B2"), {0x20},
                        str("transaction.authcode"), {0x01, 0x01, 0x01}});
  const Case cases[] = {
      {"one field", ok, 0, "A1"},
      {"a page switch before the first token", switched, 0, "A1"},
      {"either order of name and value", reversed, 0, "B2"},
      {"a page-1 attribute", page1, TRANS_ERR_ELEMENT, ""},
      {"another root", cat({{0x03, 0x01, 0x04, 0x00, 0x6F}}), TRANS_ERR_ELEMENT, ""},
      {"cut short", Bytes(ok.begin(), ok.end() - 1), TRANS_ERR_ELEMENT, ""},
      {"no header", Bytes(ok.begin() + 1, ok.end()), TRANS_ERR_ELEMENT, ""},
      {"an unknown variable", response("no.such", "1"), TRANS_ERR_VAR, ""},
  };
  for (const Case& c : cases) {
    // Cleared each time so that an empty authcode after an error proves this reply stored nothing.
    // The reply cut short shows it best: its field is complete and only the final 0x01 is missing,
    // yet no value is kept.
    set_text("transaction.authcode", "");
    EXPECT_EQ(c.rc, answer(c.reply)) << c.what;
    EXPECT_EQ(c.authcode, read_string(scope, "transaction.authcode")) << c.what;
  }
}

TEST_F(TransPostTest, AValueIsConvertedByItsVariablesType) {
  EXPECT_EQ(0, answer(response("transaction.errorcode", "12")));
  EXPECT_EQ(12, read_int(scope, "transaction.errorcode"));
  EXPECT_EQ(-32308, answer(response("transaction.errorcode", "12a")));
  EXPECT_EQ(-32308, answer(response("transaction.errorcode", "")));
  // Neither refused text touched the variable, so the 12 stored first is still there.
  EXPECT_EQ(12, read_int(scope, "transaction.errorcode"));
  EXPECT_EQ(0, answer(response("transaction.date", "31 12 2013 23:59:58 GMT")));
  const auto* dt = static_cast<const tml_datetime*>(*VarlibRead(scope, "transaction.date"));
  EXPECT_EQ(2013, dt->year);
  EXPECT_EQ(58, dt->sec);
  // A date without its time and zone is refused as a whole.
  EXPECT_EQ(-32308, answer(response("transaction.date", "31 12 2013")));
  // For this variable the text's bytes are stored as they are, without a terminating zero.
  EXPECT_EQ(0, answer(response("reconcil.storage", "ab")));
  EXPECT_EQ((Bytes{'a', 'b'}), storage());
}

}  // namespace
