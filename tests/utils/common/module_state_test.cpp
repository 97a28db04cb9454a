/*
 * Checks that a simulated power cycle brings module state held in RAM back to its starting values.
 * Modules register a reset function through a zuk::StateReset object, and zuk::reset_all_state
 * runs them; a zuk::Entry returns to its fallback in the same way. The tests first change the
 * state, then cycle the power, then compare.
 */
#include "utils/common/module_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "tests/support/power_cycle.h"
#include "utils/common/common_globals.h"
#include "utils/common/entry.h"
#include "utils/common/errors.h"
#include "utils/common/progress_bar.h"
#include "utils/common/sha1.h"
#include "utils/common/var_text_reader.h"

namespace {

int registrar_calls = 0;
// Constructing this object registers the lambda, so it needs static lifetime to be in place before
// the tests run.
const zuk::StateReset count_resets{"module_state_test", [] { ++registrar_calls; }};

int fallback_answer(int x) {
  return -x;
}
int installed_answer(int x) {
  return x * 10;
}
zuk::Entry<int(int)> answer{"module_state_test_answer", fallback_answer};

bool read_anything(var_scope_ref, const char*, std::span<char> out) {
  std::strncpy(out.data(), "text", out.size());
  return true;
}
void write_nothing() {}

std::string hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (const std::uint8_t b : bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

TEST(ModuleState, EveryRegistrarRunsOncePerReset) {
  // Compared as a difference, since power cycles in other tests raise the counter as well.
  const int before = registrar_calls;
  zuk::reset_all_state();
  EXPECT_EQ(before + 1, registrar_calls);
  zuk_test::power_cycle();
  EXPECT_EQ(before + 2, registrar_calls);
}

// install returns the function installed before, or null when only the fallback was in use. So
// answer(3) is 30 with the installed function and -3 again after the cycle.
TEST(ModuleState, EntriesGoBackToTheirFallback) {
  EXPECT_EQ(nullptr, answer.install(installed_answer));
  EXPECT_TRUE(answer.installed());
  EXPECT_EQ(30, answer(3));
  zuk_test::power_cycle();
  EXPECT_FALSE(answer.installed());
  EXPECT_EQ(-3, answer(3));
  EXPECT_EQ(nullptr, answer.install(nullptr));
}

TEST(ModuleState, CommonForgetsItsRam) {
  // Only its address is used, as a non-null value for system_scope.
  static char some_scope;
  mainTaskID = 7;
  offline_storage_size = 512;
  system_scope = reinterpret_cast<tml_scope*>(&some_scope);
  cvbr_errlow(-5);
  // Makes sure there is something to forget; otherwise the check for 0 after the cycle would prove
  // nothing.
  ASSERT_EQ(-5, cvbr_error_code);
  cvbr_set_err_vars_reset(write_nothing);
  common_set_var_text_reader(read_anything);
  const ProgBarDisplay display{};
  progbar_set_display(&display);
  progbar.pos = 4;
  progbar.step = -1;
  std::strcpy(progbar.text, "Busy");
  const std::array<std::uint8_t, 3> abc{'a', 'b', 'c'};
  sha1_chain_init();
  sha1_chain_calculate(abc);

  zuk_test::power_cycle();

  EXPECT_EQ(0u, mainTaskID);
  EXPECT_EQ(0, offline_storage_size);
  EXPECT_EQ(nullptr, system_scope);
  EXPECT_EQ(0, cvbr_error_code);
  // The setters return what was installed before, so null here and below shows that the cycle
  // dropped the writer, the reader and the display.
  EXPECT_EQ(nullptr, cvbr_set_err_vars_reset(nullptr));
  std::array<char, 8> text{};
  EXPECT_FALSE(common_read_var_text(var_scope_ref::system, "any", text));
  EXPECT_EQ(nullptr, common_set_var_text_reader(nullptr));
  EXPECT_EQ(nullptr, progbar_set_display(nullptr));
  EXPECT_EQ(0, progbar.pos);
  EXPECT_EQ(1, progbar.step);
  EXPECT_STREQ("Init", progbar.text);
  // The chain starts again: what was fed before is gone.
  std::array<std::uint8_t, SHA1_DIGEST_SIZE> digest{};
  sha1_chain_result(digest);
  // The SHA-1 digest of an empty message; had "abc" survived the cycle, the result would differ.
  EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", hex(digest));
}

}  // namespace
