/*
 * Checks that zuk::Result keeps a value and an error code apart even when both are negative ints,
 * and that a value can be moved out of it.
 */
#include "utils/common/result.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Result, IntValueIsNotMistakenForCode) {
  zuk::Result<int> value = -5;  // a legitimate negative value
  zuk::Result<int> failure = zuk::Error{-33008};
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(-5, *value);
  EXPECT_EQ(0, value.error());
  ASSERT_FALSE(failure.ok());
  EXPECT_EQ(-33008, failure.error());
}

TEST(Result, MovesValueOut) {
  zuk::Result<std::string> r = std::string("abc");
  std::string s = std::move(r).value();
  EXPECT_EQ("abc", s);
}

}  // namespace
