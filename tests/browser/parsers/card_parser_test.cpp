// Command chains over the registry: lookup, the blockers' pass first, the
// results handed on, and the first answer that stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/parsers/card_parser.h"
#include "browser/parsers/card_parser_test_registry.h"
#include "tests/browser/parsers/command_table.h"
#include "tests/support/power_cycle.h"

namespace {

// Every callback appends here, so this one log shows both which callbacks ran and in what order.
// Tests clear it between two calls to look at each call alone.
std::vector<std::string> ran;
// What each command's do_parser and parse_result answer, by command.
int read_answer = 0;
int clean_answer = 0;
int finalize_answer = 0;

// Adds its own bit and leaves the others, so the mask can collect the bits of several commands.
int do_read(int, uint32_t* mask) {
  ran.emplace_back("read");
  *mask |= ASYNC_MAGCARD;
  return read_answer;
}
int do_clean(int, uint32_t*) {
  ran.emplace_back("clean");
  return clean_answer;
}
int do_init(int, uint32_t* mask) {
  ran.emplace_back("init");
  *mask |= ASYNC_SMARTCARD;
  return 0;
}
int parse_read(async_res* res) {
  ran.emplace_back("parse read " + std::to_string(res->type));
  return finalize_answer;
}
int parse_init(async_res*) {
  ran.emplace_back("parse init");
  return 0;
}

// The fourth value is 1 only for "clean", which puts it in the pass that runs first. "noop" has
// neither callback, so it checks that null pointers are skipped.
card_parser_cmd commands[] = {
    {"read_data", do_read, parse_read, 0, {}},
    {"clean", do_clean, nullptr, 1, {}},
    {"init", do_init, parse_init, 0, {}},
    {"noop", nullptr, nullptr, 0, {}},
};

// Null for an unknown name, which the callers under test turn into PARSER_ERR_COMMAND.
card_parser_cmd* getcmd(const char* name) {
  return command_in(commands, name);
}

const card_parser test_parser{"tst", getcmd};

class CardParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The power cycle must come before the registration, because it forgets registered parsers.
    zuk_test::power_cycle();
    card_parser_register(&test_parser);
    ran.clear();
    read_answer = clean_answer = finalize_answer = 0;
  }
  void TearDown() override { zuk_test::power_cycle(); }

  void chain_of(std::initializer_list<const char*> names) {
    // A failed ASSERT leaves only this helper, and the test that called it runs on.
    for (const char* n : names) ASSERT_EQ(0, exec_parser_construct("tst", n, &chain_));
  }

  list_head chain_;
  // Starts with stray bits so that a test can tell a mask that exec_parser cleared from one it
  // only added to.
  uint32_t mask_ = 0xFF00;
};

TEST_F(CardParserTest, UnknownParserOrCommand) {
  EXPECT_EQ(PARSER_ERR_COMMAND, exec_parser_construct("none", "init", &chain_));
  EXPECT_EQ(PARSER_ERR_COMMAND, exec_parser_construct("tst", "nothing", &chain_));
  // Parser names are matched with their case: "TST" does not find "tst".
  EXPECT_EQ(PARSER_ERR_COMMAND, exec_parser_construct("TST", "init", &chain_));
  EXPECT_TRUE(list_empty(&chain_));
  // A registered parser is forgotten with the power cycle.
  zuk_test::power_cycle();
  EXPECT_EQ(PARSER_ERR_COMMAND, exec_parser_construct("tst", "init", &chain_));
}

TEST_F(CardParserTest, BlockersRunFirstAndMasksAddUp) {
  chain_of({"read_data", "noop", "init", "clean"});
  EXPECT_EQ(0, exec_parser(&chain_, 100, &mask_));
  // "clean" was named last but runs first; the others keep the order of the chain, and "noop"
  // leaves no trace.
  EXPECT_EQ((std::vector<std::string>{"clean", "read", "init"}), ran);
  EXPECT_EQ(ASYNC_MAGCARD | ASYNC_SMARTCARD, mask_);
  ran.clear();
  async_res res{};
  res.type = ASYNC_RES_MAGCARD;
  EXPECT_EQ(0, exec_parser_finalize(&chain_, &res));
  // The 6 is the value of ASYNC_RES_MAGCARD, which shows that the result reaches the callback.
  // "clean" takes no result and is passed over.
  EXPECT_EQ((std::vector<std::string>{"parse read 6", "parse init"}), ran);
}

TEST_F(CardParserTest, TheFirstAnswerStops) {
  chain_of({"read_data", "init", "clean"});
  clean_answer = -32758;
  EXPECT_EQ(-32758, exec_parser(&chain_, 0, &mask_));
  EXPECT_EQ((std::vector<std::string>{"clean"}), ran);
  // The mask is zeroed before the first command runs: the stray 0xFF00 is gone although "clean"
  // stopped the chain.
  EXPECT_EQ(0u, mask_);
  ran.clear();
  clean_answer = 0;
  read_answer = 3;  // a positive stop value stops too
  EXPECT_EQ(3, exec_parser(&chain_, 0, &mask_));
  EXPECT_EQ((std::vector<std::string>{"clean", "read"}), ran);
  ran.clear();
  finalize_answer = -32701;
  async_res res{};
  EXPECT_EQ(-32701, exec_parser_finalize(&chain_, &res));
  // The zeroed result has type 0, and the error from "read_data" keeps "init" from seeing it.
  EXPECT_EQ((std::vector<std::string>{"parse read 0"}), ran);
}

TEST_F(CardParserTest, ASingleCommandRunsOutsideAnyChain) {
  EXPECT_EQ(PARSER_ERR_COMMAND, do_single_parser("tst", "nothing", 0));
  EXPECT_EQ(0, do_single_parser("tst", "noop", 0));
  read_answer = -32745;
  EXPECT_EQ(-32745, do_single_parser("tst", "read_data", 0));
  EXPECT_EQ((std::vector<std::string>{"read"}), ran);
  EXPECT_TRUE(list_empty(&chain_));
}

// The repeated name adds no second run, and "read_data" keeps the place of its first mention,
// ahead of "init".
TEST_F(CardParserTest, ACommandNamedTwiceRunsOnce) {
  chain_of({"read_data", "init", "read_data"});
  EXPECT_EQ(0, exec_parser(&chain_, 0, &mask_));
  EXPECT_EQ((std::vector<std::string>{"read", "init"}), ran);
}

TEST_F(CardParserTest, AChainWithoutResultTakersFinalisesToZero) {
  chain_of({"clean", "noop"});
  async_res res{};
  // Would surface as -1 if a result callback ran; neither command in this chain has one.
  finalize_answer = -1;
  EXPECT_EQ(0, exec_parser_finalize(&chain_, &res));
  EXPECT_TRUE(ran.empty());
}

}  // namespace
