// The plug-in call of message "301": the request's items in order, the
// reply's checks, and the plug-in recorded as started only after a good one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/parsers/pam/pam.h"
#include "browser/parsers/parsers_power.h"
#include "browser/parsers/plugin_status.h"
#include "browser/rnm/rnm_plugin.h"
#include "tests/browser/parsers/pam_fixture.h"
#include "utils/common/errors.h"
#include "utils/cvmsg/iomsg301.h"

namespace {

// Requests built by run_plugin are taken apart into typed items, and replies are put together from
// the same items, so both directions can be compared by value. The scripted message service holds
// the reply that the next call will receive. The fixture declares two output variables with old
// values, which show whether a reply was stored, and IsPluginStarted shows whether the plug-in was
// recorded. Password hashes are recomputed from the random number found in the request, since the
// value cannot be known beforehand.
struct Item301 {
  unsigned char type;
  std::string value;
  bool operator==(const Item301&) const = default;
};

std::vector<Item301> items_301(const std::vector<std::uint8_t>& message) {
  std::vector<Item301> items;
  const char* at = reinterpret_cast<const char*>(message.data());
  int left = static_cast<int>(message.size());
  while (left > 0) {
    const char* value = nullptr;
    // The returned size covers the whole item, including one type byte and two length bytes, hence
    // the 3 taken off for the value and the full size used to step on.
    const int size = iomsg301_mess_parse(at, left, &value);
    if (size < 0) {
      ADD_FAILURE() << "item cut short";
      break;
    }
    items.push_back({static_cast<unsigned char>(at[0]), std::string(value, static_cast<std::size_t>(size - 3))});
    at += size;
    left -= size;
  }
  return items;
}

// The length goes low byte first. The version item becomes 30 04 00 followed by "301" and a zero,
// 7 bytes in all.
std::vector<std::uint8_t> message_301(const std::vector<Item301>& items) {
  std::vector<std::uint8_t> out;
  for (const Item301& item : items) {
    out.push_back(item.type);
    out.push_back(static_cast<std::uint8_t>(item.value.size()));
    out.push_back(static_cast<std::uint8_t>(item.value.size() >> 8));
    out.insert(out.end(), item.value.begin(), item.value.end());
  }
  return out;
}

// The explicit length keeps the closing zero, which is part of the value in the message; text adds
// it in the same way.
const std::string kVersion("301\0", 4);
std::string text(const char* t) { return std::string(t, std::strlen(t) + 1); }
std::string byte(int b) { return std::string(1, static_cast<char>(b)); }

class RunPlugin : public PamTest {
 protected:
  void SetUp() override {
    PamTest::SetUp();
    ASSERT_EQ(0, declare_string(scope, "x_out", "old x"));
    ASSERT_EQ(0, declare_string(scope, "y_out", "old y"));
    ASSERT_EQ(0, declare_int(scope, "amount", 1234));
    ASSERT_EQ(0, declare_string(scope, "label", "pay"));
  }

  int call(plugin_type type, std::vector<const char*> in, const char* psswd = "secret") {
    // The pointers are kept in a member, and the strings stay the caller's; the cast is there only
    // because the interface takes char pointers.
    in_ = std::vector<char*>(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) in_[i] = const_cast<char*>(in[i]);
    return run_plugin("addon", type, psswd, static_cast<int>(in_.size()), in_.data(), 2, out_, scope);
  }

  // The count is given apart from the values so that a test can make the two disagree.
  static std::vector<std::uint8_t> reply(int status, int count, std::vector<const char*> values) {
    std::vector<Item301> items{{0x30, kVersion}, {0x31, byte(status)}, {0x35, byte(count)}};
    for (const char* v : values) items.push_back({0x36, text(v)});
    return message_301(items);
  }

  std::vector<char*> in_;
  char x_[6] = "x_out";
  char y_[6] = "y_out";
  char* out_[2] = {x_, y_};
};

TEST_F(RunPlugin, TheRequestNamesTheServiceHashesThePasswordAndCarriesTheInputs) {
  platform.answer(reply(0, 0, {}));
  ASSERT_EQ(0, call(RUN_PG_DLL, {"amount", "label"}));
  platform.answer(reply(0, 0, {}));
  // The same word "amount" is sent literally to an add-on, while the DLL call above looks it up as
  // a variable and sends 1234.
  ASSERT_EQ(0, call(RUN_PG_ADDON, {"amount", "as given"}));
  ASSERT_EQ(2u, platform.sent.size());
  EXPECT_EQ("addon", platform.sent[0].name);

  for (std::size_t n = 0; n < 2; ++n) {
    const std::vector<Item301> items = items_301(platform.sent[n].bytes);
    ASSERT_EQ(8u, items.size());
    std::vector<unsigned char> types;
    for (const Item301& item : items) types.push_back(item.type);
    EXPECT_EQ((std::vector<unsigned char>{0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x36}), types);
    EXPECT_EQ(kVersion, items[0].value);
    EXPECT_EQ(byte(1), items[1].value);
    EXPECT_EQ(text("Shop"), items[2].value);
    ASSERT_EQ(4u, items[4].value.size());
    std::uint32_t rnd = 0;
    // The random number is stored low byte first, so it is put together from the last byte down.
    for (int i = 3; i >= 0; --i) rnd = rnd << 8 | static_cast<unsigned char>(items[4].value[static_cast<std::size_t>(i)]);
    unsigned char hash[IOMSG301_HASH_SIZE] = {};
    ASSERT_EQ(0, iomsg301_hash("secret", rnd, hash));
    EXPECT_EQ(text(reinterpret_cast<const char*>(hash)), items[3].value);
    EXPECT_EQ(byte(2), items[5].value);
  }
  const std::vector<Item301> by_variable = items_301(platform.sent[0].bytes);
  EXPECT_EQ(text("1234"), by_variable[6].value);
  EXPECT_EQ(text("pay"), by_variable[7].value);
  const std::vector<Item301> as_given = items_301(platform.sent[1].bytes);
  EXPECT_EQ(text("amount"), as_given[6].value);
  EXPECT_EQ(text("as given"), as_given[7].value);
}

TEST_F(RunPlugin, OnlyAGoodReplyIsStored) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> answer;
    int expected;
  };
  std::vector<Item301> wrong_version{{0x30, text("300")}, {0x31, byte(0)}, {0x35, byte(0)}};
  // The third item has the type of a value where the count belongs; its content alone would pass
  // as a count of 0.
  std::vector<Item301> count_as_value{{0x30, kVersion}, {0x31, byte(0)}, {0x36, byte(0)}};
  // The last value loses its closing byte while its length still counts it.
  std::vector<std::uint8_t> cut = reply(0, 2, {"x", "y"});
  cut.pop_back();
  const Case cases[] = {
      {"status 1", reply(1, 2, {"x", "y"}), PAM_ERR_MESSAGE},
      {"count above num_out", reply(0, 3, {"x", "y", "z"}), PAM_ERR_MESSAGE},
      {"version 300", message_301(wrong_version), PAM_ERR_MESSAGE},
      {"count of another type", message_301(count_as_value), PAM_ERR_MESSAGE},
      {"value cut short", cut, PAM_ERR_MESSAGE},
      {"fewer values than counted", reply(0, 2, {"x"}), PAM_ERR_MESSAGE},
  };
  for (const Case& c : cases) {
    platform.answer(c.answer);
    EXPECT_EQ(c.expected, call(RUN_PG_ADDON, {})) << c.what;
    // Even with one good value out of two, the first is not stored: the reply is checked whole
    // before any variable is written.
    EXPECT_EQ("old x", read_string(scope, "x_out")) << c.what;
    EXPECT_EQ(0, IsPluginStarted("addon")) << c.what;
  }

  platform.answer(reply(0, 2, {"x", "y"}));
  EXPECT_EQ(0, call(RUN_PG_ADDON, {}));
  EXPECT_EQ("x", read_string(scope, "x_out"));
  EXPECT_EQ("y", read_string(scope, "y_out"));
  EXPECT_EQ(1, IsPluginStarted("addon"));
  EXPECT_EQ(0, IsPluginStarted("other"));
}

TEST_F(RunPlugin, RefusalsBeforeAndDuringTheExchange) {
  // A null password cannot be hashed, so the call fails before anything is sent.
  EXPECT_EQ(PAM_ERR_CRYPTO, call(RUN_PG_ADDON, {}, nullptr));
  // For a DLL the inputs are variable names, so an undeclared one stops the request; an add-on
  // would get the word itself.
  EXPECT_EQ(PAM_ERR_MESSAGE, call(RUN_PG_DLL, {"undeclared"}));
  EXPECT_TRUE(platform.sent.empty());

  const std::string long_text(600, 'v');
  EXPECT_EQ(PAM_ERR_PLUGIN_TRANSPORT, call(RUN_PG_ADDON, {long_text.c_str()}));
  EXPECT_TRUE(platform.sent.empty());  // above the transport's 512 bytes

  platform.fail_receive(-4355);
  EXPECT_EQ(PAM_ERR_PLUGIN_TRANSPORT, call(RUN_PG_ADDON, {}));
  // This code has no text of its own in the error table, so the general form with the number
  // appears.
  EXPECT_STREQ("Unknown error: -33751", cvbr_strerror(PAM_ERR_PLUGIN_TRANSPORT));

  service_set_current_id(nullptr);
  EXPECT_EQ(PAM_ERR_SERVICE, call(RUN_PG_ADDON, {}));
}

TEST_F(RunPlugin, AfterPowerOnTheRendererSeesThePluginThatAnswered) {
  // Asked before and after power-on, the entry gives 0 as long as no plug-in has answered.
  EXPECT_EQ(0, plugin_started_entry("addon"));
  parsers_power_on();
  EXPECT_EQ(0, plugin_started_entry("addon"));
  platform.answer(reply(0, 0, {}));
  ASSERT_EQ(0, call(RUN_PG_ADDON, {}));
  EXPECT_EQ(1, plugin_started_entry("addon"));
  // A name that merely starts with a recorded one does not count as started.
  EXPECT_EQ(0, plugin_started_entry("addon2"));
}

TEST(PluginStatus, TheWholeNameMustMatch) {
  // The two names share 17 characters and differ only in the 18th, so a comparison that stops
  // early would confuse them.
  const std::string name(17, 'p');
  SetPluginStatus((name + "A").c_str(), 1);
  EXPECT_EQ(1, IsPluginStarted((name + "A").c_str()));
  EXPECT_EQ(0, IsPluginStarted((name + "B").c_str()));
  EXPECT_EQ(0, IsPluginStarted(nullptr));
  // Clearing takes the same full name, and it also keeps the entry from lasting into other tests.
  SetPluginStatus((name + "A").c_str(), 0);
  EXPECT_EQ(0, IsPluginStarted((name + "A").c_str()));
}

TEST(PamTexts, TheTableHoldsTheParsersCodes) {
  EXPECT_STREQ("PAM TML open error", cvbr_strerror(PAM_ERR_SCOPE));
  EXPECT_STREQ("Message pack/unpack error", cvbr_strerror(PAM_ERR_MESSAGE));
  EXPECT_STREQ("No plug-in/add-on installed", cvbr_strerror(PAM_ERR_NOT_INSTALLED));
}

}  // namespace
