#include <gtest/gtest.h>

#include <string>

#include "browser/cvbr/engine/key_cfg.h"

TEST(KeyCfg, ReadsEntriesUntilAnUnknownName) {
  struct Case {
    std::string text;
    int32_t sarea, us, bank;
  } cases[] = {
      {"SEC_AREA: 3;US_NUMBER:7; BANK_ID:0;", 3, 7, 0},
      {"SEC_AREA:12;\r\nUS_NUMBER:\t7;\nBANK_ID: 99;\n", 12, 7, 99},
      {"  BANK_ID:5;SEC_AREA:1", 1, 0, 5},          // last entry without ';'
      {"SEC_AREA:1;OTHER:5;BANK_ID:7;", 1, 0, 0},   // stops at the unknown name
      {"sec_area:1;", 0, 0, 0},                     // names are exact
      {"SEC_AREA:12abc;US_NUMBER:-4;", 12, -4, 0},  // decimal prefix
      {"SEC_AREA:99999999999;", INT32_MAX, 0, 0},   // saturates
      {"", 0, 0, 0},
      {"SEC_AREA", 0, 0, 0},
      {std::string(70, 'S') + ":1;", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const key_cfg k = key_cfg_parse(c.text);
    EXPECT_EQ(k.sarea_id, c.sarea) << c.text;
    EXPECT_EQ(k.us_number, c.us) << c.text;
    EXPECT_EQ(k.bank_id, c.bank) << c.text;
  }
}

TEST(KeyCfg, NamesAreCutTo64Characters) {
  // A 64-character cut of a longer name is still not a known name.
  const key_cfg k = key_cfg_parse("SEC_AREA" + std::string(60, ' ') + "X:4;");
  EXPECT_EQ(k.sarea_id, 0);
}
