/*
 * Checks how a renderer error code turns into text, a trace line and recorded state. Each test
 * fills the error details in `rnm_glob`, by hand or through a failing constructor, and then calls
 * the handler, which builds its message from what the record holds at that moment. The message
 * lands in the fixture's `posted`, while the code stays readable through RnmErrno() after the
 * details are cleared.
 */
#include <gtest/gtest.h>

#include <string>

#include "browser/rnm/CPixmap.h"
#include "browser/rnm/CRect.h"
#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "tests/browser/rnm/rnm_fixture.h"
#include "utils/common/errors.h"
#include "utils/common/errtables/err_tables.h"

namespace {

using RnmError = RnmTest;

TEST_F(RnmError, TableHasItsRows) {
  EXPECT_EQ(40u, err2str_rnm.size());
  EXPECT_STREQ("memory allocation error", cvbr_strerror(RNM_ERR_MEMORY));
  EXPECT_STREQ("runtime error.", cvbr_strerror(RNM_ERR_RUNTIME));
  EXPECT_STREQ("Only one pin input element could be in pinentry block", cvbr_strerror(RNM_ERR_PIN_INPUTS));
  for (const int missing : {-32923, -32925, -32940, -32944}) {
    EXPECT_EQ("Unknown error: " + std::to_string(missing), cvbr_strerror(missing));
  }
}

TEST_F(RnmError, HandlerTracesTheContextThenClearsIt) {
  rnm_cx cx;
  cx.uri = "http://host/page.tml#s";
  rnm_glob->root = &cx;
  rnm_glob->err.u32_errcode = -5;
  rnm_glob->err.set_resource_uri("img.bmp");
  zuk::rnm::record_last_object(zuk::rnm::CRect::clss);

  EXPECT_EQ(RNM_ERR_RENDERING, rnm_error_handler(RNM_ERR_RENDERING));
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ(
      "object rendering error\nURI: http://host/page.tml#s\nResource URI: img.bmp\nLast object: CRect\nU32 errcode: "
      "-5",
      posted[0]);
  EXPECT_EQ(RNM_ERR_RENDERING, RnmErrno());
  EXPECT_EQ(0, rnm_glob->err.u32_errcode);
  EXPECT_STREQ("", rnm_glob->err.resource_uri);
  EXPECT_EQ(nullptr, rnm_glob->err.class_id);

  // No context and no constructor: an empty URI and "Unknown".
  rnm_glob->root = nullptr;
  // Only `root` was reset by hand, so the empty resource, "Unknown" and 0 in the second message
  // also show that the first call left no details behind.
  rnm_error_handler(RNM_ERR_VARLIB);
  ASSERT_EQ(2u, posted.size());
  EXPECT_EQ("VARLIB error\nURI: \nResource URI: \nLast object: Unknown\nU32 errcode: 0", posted[1]);
}

TEST_F(RnmError, TransparentCodesTraceTheirTextOnly) {
  for (const int code : {RNM_ERR_OUT_OF_PAPER, RNM_ERR_PRINTING}) {
    posted.clear();
    // An object is recorded although the message won't name it, so the null `class_id` below shows
    // that these codes clear the details too.
    zuk::rnm::record_last_object(zuk::rnm::CRect::clss);
    rnm_error_handler(code);
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(cvbr_strerror(code), posted[0]);
    EXPECT_EQ(code, RnmErrno());
    EXPECT_EQ(nullptr, rnm_glob->err.class_id);
  }
}

TEST_F(RnmError, LongPixmapAddressIsRefusedAndNamed) {
  const std::string uri = "http://host/" + std::string(140, 'a');
  EXPECT_EQ(nullptr, zuk::rnm::CPixmap::ctor(uri.c_str(), nullptr));
  EXPECT_EQ(RNM_ERR_RETRIEVE, RnmErrno());
  // The address has 12 + 140 = 152 characters; the record keeps the first 128.
  EXPECT_EQ(uri.substr(0, 128), rnm_glob->err.resource_uri);

  rnm_error_handler(RnmErrno());
  ASSERT_EQ(1u, posted.size());
  EXPECT_NE(std::string::npos, posted[0].find("Resource URI: " + uri.substr(0, 100)));
  EXPECT_NE(std::string::npos, posted[0].find("Last object: CPixmap")) << posted[0];
}

TEST_F(RnmError, ResetForgetsTheLastError) {
  rnm_error_handler(RNM_ERR_INIT);
  rnm_glob->reset();
  EXPECT_EQ(0, RnmErrno());
  EXPECT_NE(nullptr, rnm_glob->getres_cb.uri2data);
}

}  // namespace
