// The transactions' codes and their texts.
#include <gtest/gtest.h>

#include <algorithm>

#include "browser/trans/trans_errors.h"
#include "utils/common/errors.h"
#include "utils/common/errtables/err_tables.h"

namespace {

// Looks a code up in err2str_trans directly, without going through cvbr_strerror, so a failure
// points at the table itself. The scan is linear and the first entry with the code wins; a code
// with no entry gives nullptr, which EXPECT_STREQ reports as a mismatch with the expected text.
const char* trans_text(int code) {
  const auto it = std::find_if(err2str_trans.begin(), err2str_trans.end(), [code](const err2str& e) { return e.code == code; });
  return it != err2str_trans.end() ? it->str : nullptr;
}

TEST(TransErrors, EveryCodeHasItsText) {
  // The texts are compared byte for byte, so a change of wording or spelling in the table has to
  // be made here too.
  const std::pair<int, const char*> cases[] = {
      {TRANS_ERR_MEMORY, "Allocation memory error."},
      {TRANS_ERR_TYPE, "Error on Transaction selection type."},
      {TRANS_ERR_ORDER, "Error during Transaction process."},
      {TRANS_ERR_RECSTORE, "Error in transaction recstore."},
      {TRANS_ERR_POSTID, "Error during genration of POSTID."},
      {TRANS_ERR_VAR, "Error during Read/Write of TXN Variable."},
      {TRANS_ERR_NEW, "Error during generation of new Transaction."},
      {TRANS_ERR_POST, "Error during post creation message."},
      {TRANS_ERR_STORE_NAME, "Error during transaction store building."},
      {TRANS_ERR_CREATE, "Error during file creation."},
      {TRANS_ERR_OPEN, "Error can't open file."},
      {TRANS_ERR_READ, "Error can't read file."},
      {TRANS_ERR_UPDATE, "Error can't update file."},
      {TRANS_ERR_KEPT_UNREAD, "Error can't read kept reconciliation."},
      {TRANS_ERR_SERVICE, "Error unknow service."},
      {TRANS_ERR_TOO_LONG, "Error transaction buffer is too long."},
      {TRANS_ERR_ELEMENT, "Error unexepected BXML element."},
      {TRANS_ERR_INIT, "Error during init of transaction feature."},
  };
  // The loop below only finds missing or altered entries. The equal sizes catch an extra one: a
  // 19th entry in the table fails against the 18 cases here.
  EXPECT_EQ(std::size(cases), err2str_trans.size());
  // The code is streamed out because the loop's failure message would not otherwise tell which
  // case broke.
  for (const auto& [code, text] : cases) EXPECT_STREQ(text, trans_text(code)) << code;
  // Past the platform wrappers' range the search reaches this table.
  EXPECT_STREQ("Error during Read/Write of TXN Variable.", cvbr_strerror(TRANS_ERR_VAR));
}

}  // namespace
