#include <gtest/gtest.h>

#include <string>

#include "platforms/terminal/idlemode/idle_mode.h"
#include "platforms/terminal/str_case.h"
#include "platforms/terminal/task_ident.h"
#include "platforms/terminal/vkbrd_placeholder.h"

namespace {

TEST(StrCase, OnlyAsciiLettersChange) {
  std::string text = "azAZ{}@[`09 \x80\xE9\xFFmix";
  EXPECT_EQ(text.data(), strupr(text.data()));
  EXPECT_EQ("AZAZ{}@[`09 \x80\xE9\xFFMIX", text);
  EXPECT_EQ(text.data(), strlwr(text.data()));
  EXPECT_EQ("azaz{}@[`09 \x80\xE9\xFFmix", text);
}

TEST(OtherServices, IdleTaskAndKeyboardPlaceholders) {
  EXPECT_EQ(0, IdleModeSet(1));
  EXPECT_EQ(0, IdleModeSet(0));
  uint32_t task = 77;
  EXPECT_EQ(0, PsyTaskIdentThis(&task));
  EXPECT_NE(0, PsyTaskIdentThis(nullptr));

  EXPECT_EQ(0, VKbrdReady());
  char out[16] = {};
  EXPECT_EQ(0, VKbrdRun("cfg", out, sizeof out));
  EXPECT_STREQ("123456890", out);
  char small[4] = {};
  EXPECT_EQ(0, VKbrdRun("cfg", small, sizeof small));
  EXPECT_STREQ("123", small);
}

}  // namespace
