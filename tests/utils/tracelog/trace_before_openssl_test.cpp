// The trace's module names must not clash with the TLS library's types, in
// either order of inclusion (see openssl_first_test.cpp).
#include "utils/tracelog/tracelog.h"

#include <openssl/ssl.h>
#include <gtest/gtest.h>

namespace {

TEST(TraceWithOpenSsl, BothNamesAreUsableBeforeTheLibrary) {
  const SSL_CTX* context = nullptr;
  EXPECT_EQ(context, nullptr);
  EXPECT_STREQ("SSL", tracelog_module_name(trace_module_list::SSL));
}

}  // namespace
