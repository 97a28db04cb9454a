// The call syntax: finding the function and reading its parameters.
#include <gtest/gtest.h>

#include "tests/utils/scripts/scripts_fixture.h"

namespace {

// Shares the fixture's variables with the plain tests below, but takes its scripts from the two
// suites.
class ScriptSyntax : public ScriptTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ScriptSyntax, Yields) {
  const Case& c = GetParam();
  EXPECT_EQ(c.expected, run(c.script)) << c.script;
}

// A name matches when its case is exact and the "(" follows at once, so a blank between them
// already makes the function unknown.
INSTANTIATE_TEST_SUITE_P(
    Functions, ScriptSyntax,
    ::testing::Values(Case{"Unknown.fn('a')", SCRIPT_ERR_SYNTAX}, Case{"String.length ('a')", SCRIPT_ERR_SYNTAX},
                      Case{"String.length", SCRIPT_ERR_SYNTAX}, Case{"string.length('a')", SCRIPT_ERR_SYNTAX},
                      Case{"String.len('a')", SCRIPT_ERR_SYNTAX}, Case{"", SCRIPT_ERR_SYNTAX},
                      // Both names begin alike; the "(" tells them apart.
                      Case{"String.subStringLast('ABCDEF', 1, 2)", "DE"},
                      Case{"String.subString('ABCDEF', 1, 2)", "BC"}));

// Commas and blanks separate parameters alike, in whatever number, and text after the closing
// parenthesis is ignored. A backslash may escape a quote or another backslash, nothing else; in
// 'abc\') the quote is escaped, so the string never ends. A variable name can't be empty or start
// with a digit. 99999999999 is short enough to be read but does not fit 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Parameters, ScriptSyntax,
    ::testing::Values(Case{"String.subString('ABCDEF',2,,  10)", "CDEF"},
                      Case{"String.subString('ABCDEF' 2 10 )", "CDEF"},
                      Case{"String.subString('ABCDEF', 1, 2) trailing", "BC"},
                      Case{"String.length('a\\'')", "2"}, Case{"String.length('a\\n')", SCRIPT_ERR_SYNTAX},
                      Case{"String.length('abc", SCRIPT_ERR_SYNTAX}, Case{"String.length('abc\\')", SCRIPT_ERR_SYNTAX},
                      Case{"String.length('abc'", SCRIPT_ERR_SYNTAX}, Case{"String.length(", SCRIPT_ERR_SYNTAX},
                      Case{"String.length($(1a))", SCRIPT_ERR_SYNTAX}, Case{"String.length($())", SCRIPT_ERR_SYNTAX},
                      Case{"String.length($(s)", SCRIPT_ERR_SYNTAX}, Case{"String.length($(s", SCRIPT_ERR_SYNTAX},
                      Case{"String.length(abc)", SCRIPT_ERR_SYNTAX},
                      Case{"String.subString('ABCDEF', 1x, 2)", SCRIPT_ERR_SYNTAX},
                      Case{"String.subString('ABCDEF', 1, 2", SCRIPT_ERR_SYNTAX},
                      Case{"String.subString('ABCDEF', 1, $(n)", "BC"},
                      // Up to 15 characters of digits and minus signs.
                      Case{"String.subString('ABCDEF', 000000000000001, 2)", "BC"},
                      Case{"String.subString('ABCDEF', 0000000000000001, 2)", SCRIPT_ERR_SYNTAX},
                      Case{"String.subString('ABCDEF', 99999999999, 2)", SCRIPT_ERR_SYNTAX}));

TEST_F(ScriptTest, LongVariableNamesAreCutTo1023Characters) {
  const std::string name(1023, 'v');
  ASSERT_EQ(0, declare_string(scope_, name.c_str(), "XYZW"));
  EXPECT_EQ(ScriptResult("4"), run("String.length($(" + name + "))"));
  // The name has 1028 characters. The five beyond the limit are dropped, yet still consumed up to
  // the parenthesis, so the same variable is found and the call parses.
  EXPECT_EQ(ScriptResult("4"), run("String.length($(" + name + "extra))"));
}

TEST_F(ScriptTest, VariablesAreReadThroughTheScope) {
  // Declared in the system scope while the script runs in the service scope, so the lookup has to
  // reach beyond its own scope.
  ASSERT_EQ(0, VarlibAddToScope(system_scope, "shared", TML_VAR_STRING, "x;y", TML_VAR_STRING, 24 | 2, 256, nullptr));
  EXPECT_EQ(ScriptResult("2"), run("Strlist.size($(shared))"));
  // Without a scope no variable can be found.
  char out[16];
  EXPECT_EQ(SCRIPT_ERR_VARIABLE, script_cmd_line("String.length($(s))", out, sizeof out, nullptr));
  // Literals need no scope. The result 2 counts the digit and its terminator.
  EXPECT_EQ(2, script_cmd_line("String.length('s')", out, sizeof out, nullptr));
}

// The output size includes the terminator, so pairs of calls sit on either side of the boundary:
// "10" fails with 2 and fits with 3.
TEST_F(ScriptTest, ResultsMustFitTheOutput) {
  EXPECT_EQ(ScriptResult(SCRIPT_ERR_NO_ROOM), run("String.length('ABCDEFGHIJ')", 2));
  EXPECT_EQ(ScriptResult("10"), run("String.length('ABCDEFGHIJ')", 3));
  EXPECT_EQ(ScriptResult(SCRIPT_ERR_NO_ROOM), run("String.subString('ABCDEF', 0, 6)", 6));
  EXPECT_EQ(ScriptResult("ABCDEF"), run("String.subString('ABCDEF', 0, 6)", 7));
  EXPECT_EQ(ScriptResult(SCRIPT_ERR_NO_ROOM), run("Strlist.add($(list), 'd')", 7));
  EXPECT_EQ(ScriptResult("a;b;c;d"), run("Strlist.add($(list), 'd')", 8));
  // Even the separator returned for a missing item needs two bytes.
  EXPECT_EQ(ScriptResult(SCRIPT_ERR_NO_ROOM), run("Strlist.get($(list), 9)", 1));
  // A SHA-1 digest is 28 Base64 characters and a SHA-256 digest 44, so these sizes are short by
  // just the terminator.
  EXPECT_EQ(ScriptResult(SCRIPT_ERR_NO_ROOM), run("Crypto.sha1('')", 28));
  EXPECT_EQ(ScriptResult(SCRIPT_ERR_NO_ROOM), run("Crypto.sha256('')", 44));
  EXPECT_EQ(ScriptResult(SCRIPT_ERR_NO_ROOM), run("Crypto.psswdHash('secret', 1)", 28));
  EXPECT_EQ(ScriptResult(SCRIPT_ERR_NO_ROOM), run("String.length('A')", 0));
}

}  // namespace
