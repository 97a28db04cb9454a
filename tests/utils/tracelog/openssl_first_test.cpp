// The trace's module names must not clash with the TLS library's types, in
// either order of inclusion (see trace_before_openssl_test.cpp).
#include <openssl/ssl.h>
#include <gtest/gtest.h>

#include "utils/tracelog/tracelog.h"

namespace {

TEST(TraceWithOpenSsl, BothNamesAreUsableAfterTheLibrary) {
  const SSL* session = nullptr;
  EXPECT_EQ(session, nullptr);
  EXPECT_STREQ("SSL", tracelog_module_name(trace_module_list::SSL));
}

}  // namespace
