/*
 * Exercises the error texts and the record of the last failure. cvbr_strerror only translates a
 * code, while cvbr_errlow also stores the first non-zero code in cvbr_error_code and holds it
 * until it is called with 0, which clears it and runs the installed writer. Code and writer are
 * shared by the whole process, so the fixture clears both around each test. The order of the
 * tables matters too, because the first one with a text for a code wins.
 */
#include "utils/common/errors.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "utils/common/err_registry.h"
#include "utils/common/error_codes.h"

namespace {

class Errors : public testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    cvbr_set_err_vars_reset(nullptr);
    cvbr_error_code = 0;
  }
};

TEST_F(Errors, TextsOfCodes) {
  struct Case {
    int code;
    const char* text;
  };
  // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int before
  // the minus is applied. Codes without a row, such as -33002, get a generated text rather than
  // null.
  const Case cases[] = {
      {0, "OK"},
      {-33002, "Unknown error: -33002"},
      {-2147483647 - 1, "Unknown error: -2147483648"},
      {2, "RET_RUNNING"},
      {8, "RET_MORE_DATA"},
      {-24, "ERR_INVALID_PARAMETER"},
      {COMMON_ERR_FONT_READ, "Font file read error"},
      {COMMON_ERR_RUNTIME, "Run-time error of common utilities"},
      {COMMON_ERR_URI_LENGTH, "URI length error"},
      {LOGGER_ERR_RECORD_SIZE, "Record size limit exceed"},
      {LOGGER_ERR_DFS_FREE_SPACE, "Critical DFS free space-logs have been reduced by half"},
      {CVMSG_ERR_INVALID_PROCESSOR, "Invalid processor"},
      {-10006, "Unknown error: -10006"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.text, cvbr_strerror(c.code)) << c.code;
}

// err_find works on tables passed to it, so precedence can be tested apart from the real registry.
// -5 stands in three tables and the first answers; -6 is found only after passing the first two.
TEST_F(Errors, EarlierTableWinsAndMissingCodeIsNull) {
  constexpr err2str first[] = {{-5, "first -5"}, {7, "seven"}};
  constexpr err2str empty[] = {{-5, nullptr}};  // a row without text holds nothing
  constexpr err2str second[] = {{-5, "second -5"}, {-6, "second -6"}};
  const std::array<err_table, 3> tables = {{{"a", first}, {"b", empty}, {"c", second}}};
  EXPECT_STREQ("first -5", err_find(tables, -5));
  EXPECT_STREQ("second -6", err_find(tables, -6));
  EXPECT_EQ(nullptr, err_find(tables, -7));
}

TEST_F(Errors, TablesAreSearchedInTheFixedOrder) {
  const char* const order[] = {
      "err2str_imager", "err2str_icc",     "err2str_vkbrd",      "err2str_mag",
      "err2str_pam",    "err2str_istp",    "err2str_varlib",     "err2str_cfgm",
      "err2str_bxml",   "str2err_initm",   "err2str_cvbr",       "err2str_rnm",
      "err2str_http",   "err2str_ssl",     "err2str_fpm",        "err2str_common",
      "err2str_logger", "err2str_hcl",     "err2str_peripheral", "err2str_cvmsg",
      "err2str_pw",     "err2str_trans",   "err2str_services",   "err2str_platform",
  };
  const auto tables = err_tables();
  // Fatal, because the loop below indexes order by the size of tables.
  ASSERT_EQ(std::size(order), tables.size());
  for (std::size_t i = 0; i < tables.size(); ++i) EXPECT_STREQ(order[i], tables[i].name) << i;
  EXPECT_EQ(8u, tables[15].rows.size());
  EXPECT_EQ(18u, tables[16].rows.size());
  EXPECT_EQ(5u, tables[19].rows.size());
}

// The returned pointer stays the same while its content changes, so a caller that needs the text
// of an unknown code beyond the next such lookup must copy it.
TEST_F(Errors, UnknownTextIsRewrittenByTheNextUnknownLookup) {
  const char* first = cvbr_strerror(-1234567);
  EXPECT_STREQ("Unknown error: -1234567", first);
  cvbr_strerror(-7654321);
  EXPECT_STREQ("Unknown error: -7654321", first);  // one shared buffer
}

int resets = 0;
void count_reset() { ++resets; }

// Three failures in a row leave LOGGER_ERR_FILE, the first, in cvbr_error_code, although each call
// returns the text of its own argument. After the reset the next failure is recorded again.
TEST_F(Errors, FirstErrorIsKeptUntilTheReset) {
  resets = 0;
  cvbr_set_err_vars_reset(count_reset);

  EXPECT_STREQ("File error", cvbr_errlow(LOGGER_ERR_FILE));
  EXPECT_STREQ("Memory error", cvbr_errlow(LOGGER_ERR_MEMORY));
  EXPECT_STREQ("Unknown error: -33003", cvbr_errlow(-33003));
  EXPECT_EQ(LOGGER_ERR_FILE, cvbr_error_code);
  EXPECT_EQ(0, resets);  // only a reset writes the err.* variables

  EXPECT_STREQ("OK", cvbr_errlow(0));
  EXPECT_EQ(0, cvbr_error_code);
  EXPECT_EQ(1, resets);

  cvbr_errlow(LOGGER_ERR_MEMORY);
  EXPECT_EQ(LOGGER_ERR_MEMORY, cvbr_error_code);
  EXPECT_EQ(1, resets);
}

TEST_F(Errors, ResetWithoutWriterOnlyClearsTheCode) {
  cvbr_errlow(COMMON_ERR_MEMORY);
  EXPECT_STREQ("OK", cvbr_errlow(0));
  EXPECT_EQ(0, cvbr_error_code);
}

// Reports an error from inside the reset, as a writer does when it cannot store a variable.
void failing_reset() { cvbr_errlow(LOGGER_ERR_VAR_WRITE); }

// The writer runs inside cvbr_errlow(0). If the code were cleared only before that call,
// LOGGER_ERR_VAR_WRITE would remain as a new first error.
TEST_F(Errors, ResetStaysClearWhenItsWritesFail) {
  cvbr_set_err_vars_reset(failing_reset);
  cvbr_errlow(0);
  EXPECT_EQ(0, cvbr_error_code);
}

// Getting the old writer back lets a caller restore it later; null means none was installed.
TEST_F(Errors, InstallingReturnsThePreviousWriter) {
  EXPECT_EQ(nullptr, cvbr_set_err_vars_reset(count_reset));
  EXPECT_EQ(&count_reset, cvbr_set_err_vars_reset(nullptr));
}

TEST_F(Errors, DescriptorReset) {
  err_descr d{-33007, "./src/sample", 12, -24};
  err_reset(&d);
  EXPECT_EQ(0, d.code);
  EXPECT_EQ(nullptr, d.file);
  EXPECT_EQ(0, d.line);
  EXPECT_EQ(0, d.platform_code);
}

// intptr_t has the width of a pointer, so a negative code is sign-extended: -1 becomes an address
// with all bits set.
const void* as_pointer(intptr_t value) { return reinterpret_cast<const void*>(value); }

// Codes occupy the top of the address range, from -34999 to -1. -35000 is the first value taken as
// an ordinary address, and null is not an error.
TEST_F(Errors, ErrorCodesInPointers) {
  EXPECT_EQ(1, IS_ERR(as_pointer(-1)));
  EXPECT_EQ(1, IS_ERR(as_pointer(-34999)));
  EXPECT_EQ(0, IS_ERR(as_pointer(-35000)));
  EXPECT_EQ(0, IS_ERR(nullptr));
  int object = 0;
  EXPECT_EQ(0, IS_ERR(&object));
  // The constant needs more than 32 bits, so the check makes sense only where pointers are wider
  // than that.
  if constexpr (sizeof(void*) > 4) {
    // An address whose low 32 bits look like a code is still an address.
    EXPECT_EQ(0, IS_ERR(as_pointer(static_cast<intptr_t>(0x1FFFFFFFFLL))));
  }
}

}  // namespace
