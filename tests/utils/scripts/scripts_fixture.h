// A store with one service scope holding the variables the script tests use.
#pragma once

#include <cstring>
#include <ostream>
#include <string>
#include <variant>

#include "tests/varlib/varlib_fixture.h"
#include "utils/scripts/scripts.h"

// Declares one variable per kind the functions tell apart: strings, an integer, an opaque value
// and a date. The tests rely on the exact values, such as n being 2.
class ScriptTest : public VarlibTest {
 protected:
  void SetUp() override {
    VarlibTest::SetUp();
    scope_ = scope_of("SHOP");
    ASSERT_EQ(0, declare_string(scope_, "s", "ABC"));
    ASSERT_EQ(0, declare_string(scope_, "list", "a;b;c"));
    ASSERT_EQ(0, declare_string(scope_, "pwd", "secret"));
    ASSERT_EQ(0, declare_string(scope_, "b64", "AAH/"));  // 00 01 FF
    ASSERT_EQ(0, declare_int(scope_, "n", 2));
    const uint8_t bytes[] = {0x00, 0x01, 0xFF};
    ASSERT_EQ(0, declare_opaque(scope_, "blob", bytes, sizeof bytes));
    tml_datetime date{2024, 5, 6, 7, 8, 9, 0, 0};
    ASSERT_EQ(0, VarlibAddToScope(scope_, "when", TML_VAR_DATE, &date, TML_VAR_DATE, 24, 256, nullptr));
  }

  static int declare_opaque(tml_scope* scope, const char* name, const uint8_t* bytes, uint16_t length) {
    // The structure's pointer isn't const, hence the cast; the caller's bytes are passed without a
    // copy here.
    tml_opaque value{length, const_cast<uint8_t*>(bytes)};
    return VarlibAddToScope(scope, name, TML_VAR_OPAQUE, &value, TML_VAR_OPAQUE, 24, 256, nullptr);
  }

  // The result text, or the failure code.
  std::variant<std::string, int> run(const std::string& script, int out_size = 256) {
    // One byte larger than the size announced, so the pointer is usable even for size 0. The '#'
    // filling isn't a terminator, so a result left unterminated shows up in the length check
    // below.
    std::string out(static_cast<std::size_t>(out_size) + 1, '#');
    const int rc = script_cmd_line(script.c_str(), out.data(), out_size, scope_);
    if (rc < 0) return rc;
    // A successful call returns the text's length including the terminator: 4 for "ABC".
    EXPECT_EQ(static_cast<int>(std::strlen(out.c_str())) + 1, rc) << script;
    return std::string(out.c_str());
  }

  tml_scope* scope_ = nullptr;
};

using ScriptResult = std::variant<std::string, int>;

// One script and what it yields, for the parameterised suites.
struct Case {
  const char* script;
  ScriptResult expected;
};

// Found by GoogleTest when it prints a parameter, so a failing case is shown by its script.
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.script; }
