/*
 * Checks how write_var turns a scope's variables into inline string items of binary TML, and which
 * attribute type get_attrvalue_type reports for them. Variables are declared in the scope that
 * SetUp looks up, then serialised through the helper written into a buffer of chosen size. The
 * result is compared with an item built by str_i, or the error code is read back through rc.
 */
#include <gtest/gtest.h>

#include <vector>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_writer.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "tests/varlib/varlib_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class VarWriter : public VarlibTest {
 protected:
  void SetUp() override {
    VarlibTest::SetUp();
    scope = scope_of("SRV1");
  }

  // What write_var puts into a buffer of `room` bytes, or its error.
  Bytes written(const char* name, std::size_t room = 64, int* rc = nullptr) {
    // The 0xEE filler differs from the 0x03 marker and the closing zero, so a byte that was
    // counted but not written shows up in the comparison.
    Bytes buf(room, 0xEE);
    uint8_t* pos = buf.data();
    const int result = write_var(&pos, buf.data() + buf.size(), scope, name);
    if (rc != nullptr) *rc = result;
    if (result != 0) return {};
    return Bytes(buf.data(), pos);
  }

  static Bytes str_i(std::string_view text) {
    Bytes out;
    out.reserve(text.size() + 2);
    out.push_back(0x03);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    return out;
  }

  tml_scope* scope = nullptr;
};

TEST_F(VarWriter, EachTypeAsTextAndToken) {
  ASSERT_EQ(0, declare_int(scope, "n", -42));
  ASSERT_EQ(0, declare_string(scope, "s", "abc"));
  const uint8_t bytes[] = {0x01, 0x02};
  const tml_opaque opaque{2, const_cast<uint8_t*>(bytes)};
  ASSERT_EQ(0, VarlibAddToScope(scope, "o", TML_VAR_OPAQUE, &opaque, TML_VAR_OPAQUE, 24, 256, nullptr));
  const tml_datetime date{2024, 3, 12, 10, 11, 12, 0, 0};
  ASSERT_EQ(0, VarlibAddToScope(scope, "d", TML_VAR_DATE, &date, TML_VAR_DATE, 24, 256, nullptr));

  // Types without a plain text form are converted: the opaque bytes 01 02 become base64 "AQI=",
  // and the date prints day first with a GMT suffix.
  EXPECT_EQ(str_i("-42"), written("n"));
  EXPECT_EQ(str_i("abc"), written("s"));
  EXPECT_EQ(str_i("AQI="), written("o"));
  EXPECT_EQ(str_i("12 03 2024 10:11:12 GMT"), written("d"));

  EXPECT_EQ(attrvalue_integer, get_attrvalue_type(scope, "n"));
  EXPECT_EQ(attrvalue_string, get_attrvalue_type(scope, "s"));
  EXPECT_EQ(attrvalue_opaque, get_attrvalue_type(scope, "o"));
  EXPECT_EQ(attrvalue_date, get_attrvalue_type(scope, "d"));
}

TEST_F(VarWriter, MissingVariableAndNoRoom) {
  int rc = 0;
  written("none", 64, &rc);
  EXPECT_EQ(-2, rc);
  EXPECT_EQ(BXML_ERR_VARLIB, get_attrvalue_type(scope, "none"));

  ASSERT_EQ(0, declare_string(scope, "s", "abc"));
  // "abc" needs 1 marker + 3 characters + 1 zero = 5 bytes, so 5 is the smallest room that works
  // and 4 must fail.
  EXPECT_EQ(str_i("abc"), written("s", 5));
  written("s", 4, &rc);
  EXPECT_EQ(BXML_ERR_SCREEN_TOO_BIG, rc);
  written("s", 0, &rc);
  EXPECT_EQ(BXML_ERR_SCREEN_TOO_BIG, rc);
}

}  // namespace
