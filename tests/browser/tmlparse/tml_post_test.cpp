/*
 * Compares the bytes that tml_create_submit and tml_logrec build from a variable x with sequences
 * written out by hand, and finds record starts going forward through a log. Both builders put the
 * same variable element inside their own root, so the tests share its bytes. The fixture declares
 * the two built-ins that a post's header reads, and text_of() reads them back as the text the post
 * should hold.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "browser/tmlparse/tml_post.h"
#include "tests/varlib/varlib_fixture.h"
#include "varlib/cast.h"

namespace {

using Bytes = std::vector<uint8_t>;

class TmlPostTest : public VarlibTest {
 protected:
  void SetUp() override {
    VarlibTest::SetUp();
    scope = scope_of("svc");
    // The built-ins that a post's header reads, as the embedded pages declare them.
    ASSERT_EQ(0, VarlibAddToScope(system_scope, "terminal.datetime", TML_VAR_DATE, nullptr, TML_VAR_DATE, 26, 256,
                                  nullptr));
    ASSERT_EQ(0, VarlibAddToScope(system_scope, "terminal.itid", TML_VAR_STRING, nullptr, TML_VAR_STRING, 26, 256,
                                  nullptr));
    ASSERT_EQ(0, VarlibAddToScope(scope, "x", TML_VAR_STRING, "abc", TML_VAR_STRING, 24, 512, nullptr));
  }
  std::string text_of(const char* name, const char* format) const {
    auto value = VarlibRead(scope, name);
    EXPECT_TRUE(value.ok()) << name;
    if (!value.ok()) return {};
    void* out = nullptr;
    // The conversion allocates the text, which is copied into a string and freed here.
    EXPECT_GT(VarlibConvert(*value, VarlibGetType(scope, name), TML_VAR_STRING, format, &out), 0);
    std::string text = static_cast<const char*>(out);
    std::free(out);
    return text;
  }
  static void str_i(Bytes& out, const std::string& text) {
    out.push_back(0x03);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0x00);
  }
  tml_scope* scope = nullptr;
  // x with the value abc: 0xA7 is the tag 0x27 with the attribute bit 0x80, each text stands
  // between 0x03 and a zero, and the last 0x01 ends the attributes.
  const Bytes postvar = {0xA7, 0x20, 0x03, 0x78, 0x00, 0x33, 0x99, 0x36, 0x03, 0x61, 0x62, 0x63, 0x00, 0x01};
};

TEST_F(TmlPostTest, PostOfOneVariable) {
  const char* vars[] = {"x"};
  // Read on both sides of the build, as the clock may tick during it; the post has to match one of
  // the two dates.
  const std::string date_before = text_of("terminal.datetime", "DD MM YYYY hh:mm:ss GMT");
  uint8_t buf[256];
  const int len = tml_create_submit(vars, 1, 7, scope, buf, sizeof buf, TML_POST_HEADER);
  const std::string date_after = text_of("terminal.datetime", "DD MM YYYY hh:mm:ss GMT");
  ASSERT_GT(len, 0);
  for (const std::string& date : {date_before, date_after}) {
    Bytes expected = {0x03, 0x01, 0x04, 0x00, 0xF8, 0x3A};
    str_i(expected, "7");
    expected.push_back(0x12);
    str_i(expected, date);
    expected.push_back(0x1A);
    str_i(expected, text_of("terminal.itid", nullptr));
    expected.push_back(0x01);
    expected.insert(expected.end(), postvar.begin(), postvar.end());
    expected.push_back(0x01);
    if (Bytes(buf, buf + len) == expected) return;
  }
  ADD_FAILURE() << "the post differs: " << std::string(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(len)) << " date " << date_before;
}

TEST_F(TmlPostTest, LogRecordAndItsLimits) {
  const char* vars[] = {"x"};
  uint8_t buf[64];
  const int len = tml_logrec(vars, 1, scope, buf, sizeof buf);
  // The record's tag, the 14 bytes of the variable and the record's END make 16 bytes.
  Bytes expected = {0x5B};
  expected.insert(expected.end(), postvar.begin(), postvar.end());
  expected.push_back(0x01);
  ASSERT_EQ(static_cast<int>(expected.size()), len);
  EXPECT_EQ(expected, Bytes(buf, buf + len));
  // An exact fit is enough; one byte less is not.
  EXPECT_EQ(len, tml_logrec(vars, 1, scope, buf, len));
  EXPECT_EQ(-32306, tml_logrec(vars, 1, scope, buf, len - 1));
  EXPECT_EQ(-32330, tml_logrec(vars, 0, scope, buf, sizeof buf));
  EXPECT_EQ(-32330, tml_logrec(nullptr, 1, scope, buf, sizeof buf));
  const char* missing[] = {"nowhere"};
  EXPECT_EQ(-2, tml_logrec(missing, 1, scope, buf, sizeof buf));
}

TEST_F(TmlPostTest, FindsRecordStarts) {
  const uint8_t log[] = {0x00, 0x5B, 0xA7, 0x20, 0x03, 0x11, 0x5B, 0xA7, 0x20, 0x03, 0x5B, 0xA7, 0x20};
  // The search goes on after the offset, so -1 stands before the first byte and a repeated call
  // moves on from the record just found.
  int offset = -1;
  ASSERT_EQ(0, get_next_log_record(log, sizeof log, &offset));
  EXPECT_EQ(1, offset);
  ASSERT_EQ(0, get_next_log_record(log, sizeof log, &offset));
  EXPECT_EQ(6, offset);
  // The third marker runs past the end.
  EXPECT_EQ(-32304, get_next_log_record(log, sizeof log, &offset));
  offset = -1;
  // The marker at 1 ends at 4, so a log of four bytes cuts off its last byte.
  EXPECT_EQ(-32304, get_next_log_record(log, 4, &offset));
}

}  // namespace
