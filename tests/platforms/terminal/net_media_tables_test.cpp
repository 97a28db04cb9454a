#include "platforms/terminal/network/net_media_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NetMediaTables, TextToValue) {
  struct Case {
    int (*fn)(const char*);
    const char* text;
    int value;
  };
  const Case cases[] = {
      {str2mediatype, "auto", 2}, {str2mediatype, "wifi", 2},   {str2mediatype, "com", 0},
      {str2mediatype, "gprs", 3}, {str2comspeed, "9600", 8},    {str2comspeed, "9601", 14},
      {str2comspeed, "auto", 13}, {str2comspeed, "", 13},       {str2comspeed, "0", 13},
      {str2bps, "auto", 47},      {str2bps, "56000", 46},       {str2bps, "1", 48},
      {str2dial, "Tone", 2},      {str2dial, "tone", 1},        {str2dial, "auto", 1},
      {str2mdm, "auto", 14},      {str2mdm, "v22bis", 2},       {str2mdm, "x", 15},
      {str2errcorr, "auto", 4},   {str2errcorr, "mnp", 2},      {str2cmprs, "mnp5", 2},
      {str2cmprs, "zip", 5},      {str2auth, "auto", 2},        {str2auth, "mschap", 3},
      {str2auth, "PAP", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value, c.fn(c.text));
  }
}

TEST(NetMediaTables, ValueToText) {
  EXPECT_STREQ("socket", mediatype2str(7));
  EXPECT_STREQ("socket", mediatype2str(-1));
  EXPECT_STREQ("modem", mediatype2str(1));
  EXPECT_STREQ("unknown", mdm2str(99));
  EXPECT_STREQ("k56", mdm2str(10));
  EXPECT_STREQ("unknown", errcorr2str(6));
  EXPECT_STREQ("unknown", cmprs2str(-3));
  EXPECT_STREQ("unknown", dial2str(3));
  EXPECT_STREQ("unknown", auth2str(5));
  EXPECT_EQ(115200u, comspeed2int(13));
  EXPECT_EQ(0u, comspeed2int(15));
  EXPECT_EQ(65535u, bps2int(47));
  EXPECT_EQ(0u, bps2int(-1));
}

TEST(NetMediaTables, TuningValues) {
  struct Case {
    const modem_tuning_obj* table;
    std::string text;
    std::uint32_t value;
  };
  const Case cases[] = {
      {auth_tuning, "unknown", 112},     {auth_tuning, "chap", 32},       {modulation_tuning, "v21", 0},
      {modulation_tuning, "k56", 0},     {modulation_tuning, "v32bis", 6}, {bps_tuning, "65535", 0},
      {bps_tuning, "33600", 23},         {country_tuning, "uk", 180},     {country_tuning, "auto", 255},
      {dial_tuning, "pulse", 0},         {errcorr_tuning, "lapm_mnp", 68}, {compression_tuning, "v42bis", 66},
      {country_tuning, std::string(16, 'a'), 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value, tuning_value_get(c.text.c_str(), c.table));
  }
}

TEST(NetMediaTables, SpeedsAndCountries) {
  EXPECT_EQ(9, com_speed_get(38400));
  EXPECT_EQ(14, com_speed_get(115200));
  EXPECT_EQ(12, com_speed_get(57600));
  for (const char* ok : {"auto", "usa", "canada", "russia", "france", "uk"}) EXPECT_EQ(0, validate_country_code(ok));
  EXPECT_EQ(-34561, validate_country_code("USA"));
  EXPECT_EQ(-34561, validate_country_code(nullptr));
}

}  // namespace
