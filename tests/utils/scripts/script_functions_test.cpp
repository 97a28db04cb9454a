// Each script function: its result, its parameter count and the kinds of
// parameter it accepts.
#include <gtest/gtest.h>

#include "tests/utils/scripts/scripts_fixture.h"

namespace {

// Runs one script per case against the fixture's variables; the suites below supply the cases,
// grouped by function.
class ScriptCall : public ScriptTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ScriptCall, Yields) {
  const Case& c = GetParam();
  // Text and failure code are different alternatives of the variant, so the text "-1" and the code
  // -1 don't compare equal.
  EXPECT_EQ(c.expected, run(c.script)) << c.script;
}

// Backslashes are escaped once for C++ and once for the script: the script sees 'it\'s', which is
// four characters, and 'a\\b', which is three. A literal of the wrong kind is a syntax error,
// while a variable that is missing or of the wrong kind is a variable error.
INSTANTIATE_TEST_SUITE_P(
    StringLength, ScriptCall,
    ::testing::Values(Case{"String.length($(s))", "3"}, Case{"String.length('ABCD')", "4"},
                      Case{"String.length('')", "0"}, Case{"String.length('it\\'s')", "4"},
                      Case{"String.length('a\\\\b')", "3"}, Case{"String.length($(n))", SCRIPT_ERR_VARIABLE},
                      Case{"String.length($(missing))", SCRIPT_ERR_VARIABLE},
                      Case{"String.length(12)", SCRIPT_ERR_SYNTAX},
                      Case{"String.length()", SCRIPT_ERR_PARAM_COUNT},
                      Case{"String.length('a', 'b')", SCRIPT_ERR_PARAM_COUNT}));

// The parameters are text, start and count. A negative start acts as 0 and does not shorten the
// count, so -5 and 2 give AB; a count running past the end is trimmed, and a count below 1 gives
// empty text. A fourth parameter is tolerated here, unlike in the other functions. For
// subStringLast the start is the number of characters skipped from the end: 1 and 2 skip F and
// yield DE.
INSTANTIATE_TEST_SUITE_P(
    SubStrings, ScriptCall,
    ::testing::Values(Case{"String.subString('ABCDEF', 2, 10)", "CDEF"},
                      Case{"String.subString('ABCDEF', -5, 2)", "AB"},
                      Case{"String.subString('ABCDEF', 6, 1)", ""}, Case{"String.subString('ABCDEF', 1, 0)", ""},
                      Case{"String.subString('ABCDEF', 1, -3)", ""},
                      Case{"String.subString($(s), $(n), 1)", "C"},
                      Case{"String.subString('ABCDEF', 1, 2, 'ignored')", "BC"},
                      Case{"String.subString('ABCDEF', '1', 2)", SCRIPT_ERR_SYNTAX},
                      Case{"String.subString('ABCDEF', $(s), 2)", SCRIPT_ERR_VARIABLE},
                      Case{"String.subString('ABCDEF', $(none), 2)", SCRIPT_ERR_VARIABLE},
                      Case{"String.subString('ABCDEF', 1)", SCRIPT_ERR_PARAM_COUNT},
                      Case{"String.subStringLast('ABCDEF', 1, 2)", "DE"},
                      Case{"String.subStringLast('ABCDEF', 0, 10)", "ABCDEF"},
                      Case{"String.subStringLast('ABCDEF', -1, 2)", "EF"},
                      Case{"String.subStringLast('ABCDEF', 6, 2)", ""},
                      Case{"String.subStringLast('ABCDEF', 2, 0)", ""},
                      Case{"String.subStringLast($(n), 1, 2)", SCRIPT_ERR_VARIABLE},
                      Case{"String.subStringLast('ABCDEF', 1)", SCRIPT_ERR_PARAM_COUNT}));

// The result is the check digit to append, not a verdict on the number. For 7992739871, doubling
// every second digit from the right and reducing results above 9 by 9 sums to 67, so 3 completes
// it to 70. Blanks between digits are skipped.
INSTANTIATE_TEST_SUITE_P(
    CardLuhn, ScriptCall,
    ::testing::Values(Case{"Card.luhn('7992739871')", "3"}, Case{"Card.luhn('4111 1111 1111 111')", "1"},
                      Case{"Card.luhn(7992739871)", SCRIPT_ERR_SYNTAX},
                      Case{"Card.luhn($(blob))", SCRIPT_ERR_VARIABLE},
                      Case{"Card.luhn('1', '2')", SCRIPT_ERR_PARAM_COUNT}));

// Positions count from 0 in the list a;b;c. A get outside the list yields the separator itself,
// which can't be mistaken for an item, and a find without a match yields the text -1, not a
// failure. Removing at a missing position changes nothing, and adding to an empty list puts no
// separator in front. Given a number n, splitLeft keeps the first n items and splitRight drops
// them.
INSTANTIATE_TEST_SUITE_P(
    Strlists, ScriptCall,
    ::testing::Values(Case{"Strlist.size($(list))", "3"}, Case{"Strlist.size('')", "0"},
                      Case{"Strlist.size()", SCRIPT_ERR_PARAM_COUNT}, Case{"Strlist.size(3)", SCRIPT_ERR_SYNTAX},
                      Case{"Strlist.get($(list), 1)", "b"}, Case{"Strlist.get($(list), 3)", ";"},
                      Case{"Strlist.get($(list), -1)", ";"}, Case{"Strlist.get($(list), $(n))", "c"},
                      Case{"Strlist.get($(list), 'x')", SCRIPT_ERR_SYNTAX},
                      Case{"Strlist.get($(list))", SCRIPT_ERR_PARAM_COUNT},
                      Case{"Strlist.add($(list), 'd')", "a;b;c;d"}, Case{"Strlist.add('', 'd')", "d"},
                      Case{"Strlist.add($(list), 4)", SCRIPT_ERR_SYNTAX},
                      Case{"Strlist.add($(list))", SCRIPT_ERR_PARAM_COUNT},
                      Case{"Strlist.remove($(list), 1)", "a;c"}, Case{"Strlist.remove($(list), 2)", "a;b"},
                      Case{"Strlist.remove($(list), 9)", "a;b;c"},
                      Case{"Strlist.remove($(list), $(s))", SCRIPT_ERR_VARIABLE},
                      Case{"Strlist.remove($(list), 1, 2)", SCRIPT_ERR_PARAM_COUNT},
                      Case{"Strlist.find($(list), 'c')", "2"}, Case{"Strlist.find($(list), 'x')", "-1"},
                      Case{"Strlist.find($(list), 2)", SCRIPT_ERR_SYNTAX},
                      Case{"Strlist.find($(list))", SCRIPT_ERR_PARAM_COUNT},
                      Case{"Strlist.splitLeft($(list), 2)", "a;b"}, Case{"Strlist.splitLeft($(list), 0)", ""},
                      Case{"Strlist.splitLeft($(list), 'a')", SCRIPT_ERR_SYNTAX},
                      Case{"Strlist.splitLeft($(list))", SCRIPT_ERR_PARAM_COUNT},
                      Case{"Strlist.splitRight($(list), 1)", "b;c"}, Case{"Strlist.splitRight($(list), 5)", ""},
                      Case{"Strlist.splitRight($(when), 1)", SCRIPT_ERR_VARIABLE},
                      Case{"Strlist.splitRight($(list))", SCRIPT_ERR_PARAM_COUNT}));

// The digests accept string and opaque variables, so an integer or a date is reported as a syntax
// error and just a missing name as a variable error. The password hash differs: an opaque password
// is a variable error. The -1 for undecodable text is an integer code, so it must not be written
// as a string here.
INSTANTIATE_TEST_SUITE_P(
    DigestParameters, ScriptCall,
    ::testing::Values(Case{"Crypto.sha1(5)", SCRIPT_ERR_SYNTAX}, Case{"Crypto.sha1($(n))", SCRIPT_ERR_SYNTAX},
                      Case{"Crypto.sha1($(when))", SCRIPT_ERR_SYNTAX},
                      Case{"Crypto.sha1($(missing))", SCRIPT_ERR_VARIABLE},
                      // Not Base64: the decoder's own failure.
                      Case{"Crypto.sha1('@@@@')", -1}, Case{"Crypto.sha256('QQ=x')", -1},
                      Case{"Crypto.sha1()", SCRIPT_ERR_PARAM_COUNT},
                      Case{"Crypto.sha256('', '')", SCRIPT_ERR_PARAM_COUNT},
                      Case{"Crypto.psswdHash('secret')", SCRIPT_ERR_PARAM_COUNT},
                      Case{"Crypto.psswdHash(1, 2)", SCRIPT_ERR_SYNTAX},
                      Case{"Crypto.psswdHash('secret', 'x')", SCRIPT_ERR_SYNTAX},
                      Case{"Crypto.psswdHash($(blob), 1)", SCRIPT_ERR_VARIABLE}));

}  // namespace
