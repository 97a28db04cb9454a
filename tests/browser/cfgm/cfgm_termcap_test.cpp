// The capabilities request: its byte-exact body per model, where it goes,
// and a limit it would pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "browser/cfgm/cfgm_requests.h"
#include "browser/cfgm/cfgm_termcap.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "tests/browser/cfgm/cfgm_fixture.h"

namespace {

// Sets the model number and capability bits in the global terminal_info, sends the capabilities
// request and compares the recorded post with a body assembled from the same fields in the same
// order. The element writer is also called directly, to test its end pointer, and through the
// object's request function, to show that both write the same bytes. The last test gives replies
// to the same object.
class Termcap : public CfgmTest {
 protected:
  static void model(const char* number, uint32_t capabilities) {
    std::strcpy(terminal_info.model_number, number);
    terminal_info.capabilities = capabilities;
  }
  static std::string resolution() {
    char text[32];
    // The expected size comes from the same functions the platform offers, so the test holds
    // whatever the display of the build.
    std::snprintf(text, sizeof text, "%dx%d", HmiGraphicGetWidthUserAreaResolution(),
                  HmiGraphicGetHeightUserAreaResolution());
    return text;
  }
  static std::string field(const char* name, const std::string& value) {
    // The blank at the end keeps the hex bytes apart when fields are joined into one text.
    return "AD 20 03 '" + std::string(name) + "' 00 37 03 '" + value + "' 00 01 ";
  }
};

TEST_F(Termcap, TheBodyTellsTheModelAndItsCapabilities) {
  struct Case {
    const char* model;
    uint32_t bits;
    const char *depth, *mag, *icc, *cless, *touch, *printer;
  };
  // The rows differ so that each of the printed capabilities except the pinpad is seen both true
  // and false; the pinpad is expected false in every row.
  const Case cases[] = {
      {"8550", 0x208F, "8", "true", "true", "false", "true", "true"},
      {"5100", 0x1007, "1", "true", "true", "false", "false", "true"},
      {"3050", 0x1002, "1", "false", "true", "false", "false", "false"},
      {"9999", 0x280 | 0x400, "32", "false", "false", "true", "false", "false"},
  };
  for (const Case& c : cases) {
    // Posts gather across the cases, so they are cleared for the count of one and for posts[0] to
    // be this model's.
    posts.clear();
    model(c.model, c.bits);
    ASSERT_EQ(0, send_terminal_capabilities_request()) << c.model;
    ASSERT_EQ(1u, posts.size()) << c.model;
    const std::string fields = field("model", c.model) + field("browser", "3.1.5.0") +
                               field("colordepth", c.depth) + field("resolution", resolution()) +
                               field("magcard", c.mag) + field("iccemv", c.icc) + field("cless", c.cless) +
                               field("pinpad", "false") + field("touch", c.touch) +
                               field("printer", c.printer);
    EXPECT_EQ(bytes("03 01 04 00 00 01 4E 00 00 " + fields + "01 01"), posts[0].body) << c.model;
    EXPECT_EQ("/configuration/termcap", posts[0].uri);
    EXPECT_EQ("text/xml", posts[0].content_type);
    EXPECT_EQ(&g_terminal_capabilities_autoconfig, posts[0].object);
  }
}

TEST_F(Termcap, TheElementIsWrittenToItsLimitAndNoFurther) {
  model("8550", 0x208F);
  uint8_t out[CFGM_POST_SIZE];
  const int n = termcap_cfgm_request(out, out + sizeof out);
  ASSERT_GT(n, 0);
  EXPECT_EQ(0x00, out[0]);
  EXPECT_EQ(0x00, out[1]);
  EXPECT_EQ(0x01, out[n - 1]);
  // The end pointer is exclusive: a buffer of exactly n bytes is enough, and one byte less gives
  // an error rather than a shortened element.
  EXPECT_EQ(n, termcap_cfgm_request(out, out + n));
  EXPECT_EQ(-32306, termcap_cfgm_request(out, out + n - 1));

  // The object's request writes the same at its position.
  uint8_t again[CFGM_POST_SIZE];
  uint8_t* pos = again;
  // The position is passed by address and moved past the written bytes, so [again, pos) is the
  // element.
  ASSERT_EQ(0, g_terminal_capabilities_autoconfig.cfg_request(&g_terminal_capabilities_autoconfig, &pos,
                                                              again + sizeof again));
  EXPECT_EQ(Bytes(out, out + n), Bytes(again, pos));
}

TEST_F(Termcap, TheReplyIsCheckedAndIgnoredAFailureTracedUnderTheObject) {
  EXPECT_EQ(0, reply(g_terminal_capabilities_autoconfig, bytes("03 01 04 00 00 01 4E 00 00 01")));
  // An empty reply counts as success, while the three-byte one below is cut inside its header and
  // fails.
  EXPECT_EQ(0, reply(g_terminal_capabilities_autoconfig, {}));
  EXPECT_EQ(-32103, reply(g_terminal_capabilities_autoconfig, bytes("03 01 04")));
  EXPECT_TRUE(traced_with("Module: terminal-capabilities-configuration"));
}

}  // namespace
