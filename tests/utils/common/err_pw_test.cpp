/*
 * Checks the registry table at index 20 by its name and row count, then looks up a sample of codes
 * through cvbr_strerror, which searches the tables in registry order. Each expected text therefore
 * also shows that no earlier table answers for that code with something else.
 */
#include <gtest/gtest.h>

#include "utils/common/err_registry.h"
#include "utils/common/errors.h"
#include "utils/common/pw_error_codes.h"

namespace {

TEST(PlatformWrapperTexts, RowsAndTexts) {
  const auto tables = err_tables();
  // Fatal on purpose: if the table order shifts, the row count below would be that of another
  // table.
  ASSERT_STREQ("err2str_pw", tables[20].name);
  EXPECT_EQ(91u, tables[20].rows.size());
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {FILEOP_ERR_FAILED, "File processing error"},
      {FILEOP_ERR_PATH_NOT_FOUND, "File path not found"},
      {FILEOP_ERR_FILE_EXISTS, "File exists"},
      {FILEOP_ERR_EOF, "End-of-file error"},
      {FILEOP_ERR_NAME_TOO_LONG, "File name is too long"},
      {FILEOP_ERR_MAX_PATH_LENGTH, "File path is too long"},
      {FILEOP_ERR_FILE_TOO_BIG, "File too big.It can't be opened."},
      {DATETIME_ERR_FAILED, "Date-time processing error"},
      {CRYPTO_FAILED, "Crypro processing failed"},
      {TERMINFO_ERR_FAILED, "Error of terminal info get"},
      {HMI_ERR_FAILED, "HMI-OpTIC error"},
      {HMI_ERR_PRINTER_NOT_AVAILABLE, "Printer is not avialable"},
      {-34573, "Is already connected"},                                      // the first of its two rows
      {-34600, "SSL certificate commonName does not match connect target"},  // before the transactions' row
      {-34693, "Smartcard remove problem"},
  };
  // The streamed code names the failing row, and the remaining rows still run.
  for (const Case& c : cases) EXPECT_STREQ(c.text, cvbr_strerror(c.code)) << c.code;
}

}  // namespace
