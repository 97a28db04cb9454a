/*
 * Calls the browser's entry points directly after power-on and checks their answers: the service
 * list, the idle hotkey, a display message, removal and the startup setting. Settings are plain
 * text variables, looked up again at each call.
 */
#include <gtest/gtest.h>

#include <string>

#include "browser/cvbr/engine/cvbr_tm_entries.h"
#include "browser/services/manager/service_manager.h"
#include "tests/browser/cvbr/engine/engine_fixture.h"

class TmEntryTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    power_on();
  }
};

TEST_F(TmEntryTest, ServicesEndWithTheBrowsersOwnEntries) {
  ASSERT_EQ(ServiceProcessCommand("shop", SRV_OP_SUBSCRIBE, 7, 0, 0), 0);
  ASSERT_EQ(ServiceProcessCommand("shop", SRV_OP_ENABLE, 7, 0, 0), 0);
  ASSERT_EQ(ServiceSetURI("shop", "shop:///start.tml"), 0);
  ASSERT_EQ(ServiceProcessCommand("closed", SRV_OP_SUBSCRIBE, 8, 0, 0), 0);  // registered, not enabled
  cvbr_service_entry list[CVBR_SERVICES_MAX];
  // One enabled service plus the browser's own two; "closed" is left out. The own entries come
  // last.
  ASSERT_EQ(CvbrServices(list), 3);
  EXPECT_STREQ(list[0].name, "shop");
  EXPECT_STREQ(list[0].uri, "shop:///start.tml");
  EXPECT_EQ(list[0].idle, 0);
  EXPECT_STREQ(list[1].name, "Moravik");
  EXPECT_STREQ(list[1].uri, "emb://embedded.tml");
  EXPECT_EQ(list[1].idle, 0);
  EXPECT_STREQ(list[2].name, "Mrvik.Sartup");
  EXPECT_STREQ(list[2].uri, "/vas/services/idle.tml#startup");
  EXPECT_EQ(list[2].idle, 1);
}

TEST_F(TmEntryTest, IdleHotkeyByName) {
  // 0 stands for no hotkey, whether the variable is unset or names no known key.
  EXPECT_EQ(CvbrIdleHotkey(), 0);
  set_text("cvbr.idle_hotkey", "F2");
  EXPECT_EQ(CvbrIdleHotkey(), 141);
  set_text("cvbr.idle_hotkey", "nonsense");
  EXPECT_EQ(CvbrIdleHotkey(), 0);
}

TEST_F(TmEntryTest, MessageForATooLongTargetIsRefused) {
  service_info* system = ServiceInfo(nullptr);
  ASSERT_NE(system, nullptr);
  // 1 + 120 + 20 characters make 141.
  system->uri = "/" + std::string(120, 'p');  // with "#emv.display_message" over 128
  EXPECT_EQ(CvbrDisplayMessage("hello"), CVBR_ERR_PAGE_OPEN);
  EXPECT_EQ(cvbr_err_pending(), CVBR_ERR_PAGE_OPEN);
}

TEST_F(TmEntryTest, RemoveWithoutStoredPosts) {
  EXPECT_EQ(CvbrRemove(), 0);
  EXPECT_EQ(CvbrNoEmbedded(1), 0);
  EXPECT_EQ(CvbrGetAIDList(nullptr, 0), 0);
}

TEST_F(TmEntryTest, RunOnStartupAsksForYes) {
  EXPECT_EQ(CvbrRunOnStartup(), 0);
  set_text("cvbr.run_on_startup", "yes");
  EXPECT_EQ(CvbrRunOnStartup(), 1);
  // The comparison is case-sensitive: only lower-case "yes" counts.
  set_text("cvbr.run_on_startup", "YES");
  EXPECT_EQ(CvbrRunOnStartup(), 0);
}
