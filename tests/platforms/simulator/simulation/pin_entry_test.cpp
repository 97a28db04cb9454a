/*
 * Drives the simulator's PIN entry from request to result record, with a fake event pump in place
 * of real waiting. A request call runs the whole entry before it returns: each wait of the pump
 * calls a hook that may press a key, look at the screen or cancel. The tests then fetch the
 * 24-byte result, or find none after a cancel, and count the pump's waits to prove when the entry
 * ended. Module state is global, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/api/ssa.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/hmi_state.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "tests/platforms/simulator/simulation/fake_event_pump.h"
#include "utils/common/module_state.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr char kEnter = 0x3A;
constexpr char kClear = 0x3B;
constexpr char kBcksp = 0x3D;
constexpr char kSys = 0x3E;
constexpr char kF3 = 0x42;

// One cell of the built-in font: 8 x 16 pixels of the 1-bit main screen,
// rows 1-16 of its line.
using Cell = std::array<std::uint8_t, 16>;

// Filled by record_kernel, which as a plain function has no fixture to write to. TearDown empties
// it so that one test's record can't pass for another's.
Bytes kernel_record;
std::int16_t kernel_answer = 0;

// Stands in for the kernel's PIN check: keeps a copy of the 32 record bytes, which the caller must
// provide in full, and answers with whatever the test put in kernel_answer.
std::int16_t record_kernel(std::uint8_t* record, std::uint8_t) {
  kernel_record.assign(record, record + 32);
  return kernel_answer;
}

// Model 8550 with the PIN-entry module open; keys are pressed on the
// virtual clock, one a tick from the first.
class PinEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk::reset_all_state();
    sim_set_event_pump(&pump);  // the reset put the system's back
    etl.model = 8550;
    ASSERT_EQ(init_hmi(), 0);
    // Handle 0 is a valid answer, so the variable starts at 99 to show that the call really wrote
    // it.
    std::uint32_t handle = 99;
    ASSERT_EQ(ssaSecOpen(0, &handle), 0);
    ASSERT_EQ(handle, 0u);
    config.lineNbText = 1;
    std::strcpy(config.text, "PIN");
    config.lineNbInput = 3;
    // Column c is bit 15 - c of the mask. These twelve columns are just enough for the maximum of
    // 12 keys.
    config.inputFieldDefinition = 0x3FFC;  // columns 2-13
    config.minimumKeys = 4;
    config.maximumKeys = 12;
    config.echoCharacter = '*';
    config.replacementCharacter = '-';
  }
  void TearDown() override {
    zuk::reset_all_state();
    kernel_record.clear();
  }

  // Presses `keys` at the ticks from `from` on, then nothing.
  void press(std::string keys, int from = 1) {
    pump.during_wait = [keys, from, this](int wait) {
      const int i = wait - from;
      // Going through unsigned char keeps a key code from turning negative on its way to the
      // simulator.
      if (i >= 0 && i < static_cast<int>(keys.size())) sim_key_pressed(0, static_cast<unsigned char>(keys[static_cast<std::size_t>(i)]));
      if (on_wait) on_wait(wait);
    };
  }
  std::int16_t online() { return ssaSecPinEntryDukptDESReq(0, 0, 0, 0, nullptr, &config); }
  // The result record after an entry.
  Bytes result() {
    Bytes out(24, 0xEE);
    EXPECT_EQ(ssaSecResultCheck(0), 0);
    EXPECT_EQ(ssaSecResultGet(0, 24, out.data()), 0);
    return out;
  }
  // The status is little-endian and signed: 0xCF, 0xEE reads as 0xEECF, which is -4401.
  static std::int16_t status(const Bytes& r) { return static_cast<std::int16_t>(r[0] | r[1] << 8); }
  // Byte 5 holds the number of digits, and the digits themselves start at byte 16.
  static std::string digits(const Bytes& r) { return {r.begin() + 16, r.begin() + 16 + r[5]}; }

  static Cell cell(int line, int column) {
    const Canvas& c = zuk::sim::hmi_state().channels[0].canvas;
    Cell out{};
    for (int row = 0; row < 16; ++row) out[static_cast<std::size_t>(row)] = c.bm[(line * 16 + 1 + row) * (c.w / 8) + column];
    return out;
  }
  // The cell that `text` draws at (line, column), drawn on a cleared screen.
  static Cell drawn(int line, int column, const char* text) {
    std::uint32_t h = 99;
    EXPECT_EQ(hmiOpen("DEFAULT", &h), 0);
    EXPECT_EQ(hmiADClearLine(h, HMI_AD_ALL_LINES), 0);
    EXPECT_EQ(hmiADDisplayText(h, static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(column), text), 0);
    const Cell c = cell(line, column);
    EXPECT_EQ(hmiClose(h), 0);
    return c;
  }
  // A whole text line's rows.
  static Bytes line_rows(int line) {
    const Canvas& c = zuk::sim::hmi_state().channels[0].canvas;
    const int stride = c.w / 8;
    return {c.bm + line * 16 * stride, c.bm + (line + 1) * 16 * stride + stride};
  }
  // The reference for a centred prompt. Auto-centring is switched off again before closing so that
  // it doesn't carry over into later drawing.
  static Bytes drawn_centred(int line, const char* text) {
    std::uint32_t h = 99;
    EXPECT_EQ(hmiOpen("DEFAULT", &h), 0);
    EXPECT_EQ(hmiADClearLine(h, HMI_AD_ALL_LINES), 0);
    EXPECT_EQ(hmiADAutoCentre(h, 1), 0);
    EXPECT_EQ(hmiADDisplayText(h, static_cast<std::uint32_t>(line), 0, text), 0);
    EXPECT_EQ(hmiADAutoCentre(h, 0), 0);
    const Bytes rows = line_rows(line);
    EXPECT_EQ(hmiClose(h), 0);
    return rows;
  }
  static bool blank_screen() {
    const Canvas& c = zuk::sim::hmi_state().channels[0].canvas;
    for (int i = 0; i < c.w / 8 * c.h; ++i)
      if (c.bm[i] != 0) return false;
    return true;
  }

  ssaSecDispKbdInput_t config{};
  FakeEventPump pump;
  std::function<void(int)> on_wait;
};

TEST_F(PinEntry, OpenAndRequestChecks) {
  std::uint32_t h = 0;
  EXPECT_EQ(ssaSecOpen(1, &h), ERR_INVALID_PARAMETER);
  EXPECT_EQ(ssaSecOpen(0, nullptr), ERR_INVALID_PARAMETER);
  // SetUp has already opened the module, so a second open is a conflict.
  EXPECT_EQ(ssaSecOpen(0, &h), ERR_CONFLICT);

  psyPid_t pid = 0;
  EXPECT_EQ(ssaSecEmvl2PinOfflineReq(0, 0xDE, &pid, &config), ERR_INVALID_HANDLE);
  EXPECT_EQ(ssaSecEmvl2PinOfflineReq(0, 0xDF, nullptr, &config), ERR_INVALID_HANDLE);
  EXPECT_EQ(ssaSecPinEntryDukptDESReq(1, 0, 0, 0, nullptr, &config), ERR_INVALID_HANDLE);
  // Key limits are checked before the entry starts: a maximum of 17 is refused, and so is a
  // minimum of 5 above a maximum of 4. The wait count of 0 below shows that none of these requests
  // got as far as waiting.
  config.maximumKeys = 17;
  EXPECT_EQ(online(), ERR_INVALID_HANDLE);
  config.maximumKeys = 4;
  config.minimumKeys = 5;
  EXPECT_EQ(online(), ERR_INVALID_HANDLE);
  EXPECT_EQ(ssaSecResultCheck(0), ERR_UNAVAILABLE);
  EXPECT_EQ(pump.waits, 0);

  // A second request while one is pending starts nothing.
  config.minimumKeys = 4;
  press("1234\x3A");
  // RET_RUNNING comes back although the entry has already ended; its result stays pending until it
  // is fetched.
  ASSERT_EQ(online(), RET_RUNNING);
  const int waits = pump.waits;
  EXPECT_EQ(online(), RET_RUNNING);
  EXPECT_EQ(pump.waits, waits);
  std::array<std::uint8_t, 24> out{};
  // A buffer one byte short is refused without losing the result, which the next line still
  // fetches.
  EXPECT_EQ(ssaSecResultGet(0, 23, out.data()), ERR_INSUFFICIENT_OUT_BUFFER);
  EXPECT_EQ(digits(result()), "1234");
  EXPECT_EQ(ssaSecResultCheck(0), ERR_UNAVAILABLE);

  EXPECT_EQ(ssaSecClose(0), 0);
  EXPECT_EQ(ssaSecClose(0), ERR_NOT_OPEN);
  EXPECT_EQ(online(), ERR_NOT_OPEN);
}

struct KeyCase {
  const char* name;
  // Goes into corKeyAction. As the cases show, 1 makes BCKSP empty the whole field, 2 allows
  // CLEAR, and 4 ends the entry when a correction leaves or finds the field empty; 6 combines the
  // last two.
  std::uint8_t corrections;
  std::string keys;
  std::int16_t status;
  std::string digits;  // of an entry ended with ENTER
};

// Each entry's keys, one a tick, and how it ends.
TEST_F(PinEntry, KeysAndCorrections) {
  // The literals are split after \x3A where a digit follows, since a hex escape takes in every hex
  // digit after it and "\x3A4" would be a single character.
  const std::vector<KeyCase> cases{
      {"ENTER below the minimum is ignored", 0, "123\x3A" "4\x3A", 0, "1234"},
      {"F3 and SYS change nothing", 0, std::string("12") + kF3 + kSys + "34" + kEnter, 0, "1234"},
      {"CLEAR not allowed", 0, std::string("1") + kClear, SSA_ERR_CLEAR_REFUSED, ""},
      {"BCKSP on an empty field ends", 4, std::string(1, kBcksp), SSA_ERR_CORRECTION_ON_EMPTY, ""},
      {"BCKSP on an empty field is ignored", 0, std::string(1, kBcksp) + "1234" + kEnter, 0, "1234"},
      {"CLEAR empties the field", 2, std::string("1") + kClear + "2345" + kEnter, 0, "2345"},
      {"CLEAR then ends on the empty field", 6, std::string("1") + kClear, SSA_ERR_CORRECTION_ON_EMPTY, ""},
      {"BCKSP removes the last digit", 0, std::string("12") + kBcksp + "345" + kEnter, 0, "1345"},
      {"BCKSP empties the field", 1, std::string("12") + kBcksp + "3456" + kEnter, 0, "3456"},
      {"DUKPT keeps 7 of 9 digits", 0, std::string("123456789") + kEnter, 0, "1234567"},
      {"keys past the maximum are ignored", 0, std::string("1234567890123") + kEnter, 0, "1234567"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    config.corKeyAction = c.corrections;
    press(c.keys);
    ASSERT_EQ(online(), RET_RUNNING);
    const Bytes r = result();
    EXPECT_EQ(status(r), c.status);
    if (c.status == 0) {
      EXPECT_EQ(r[4], 0x3A);
      EXPECT_EQ(digits(r), c.digits);
      EXPECT_EQ(Bytes(r.begin() + 6, r.begin() + 16), Bytes(10, 0));  // key serial number
      // Seven digits fill bytes 16 to 22, so the last byte of the record must stay zero.
      EXPECT_EQ(r[23], 0);
    } else {
      EXPECT_EQ(Bytes(r.begin() + 4, r.end()), Bytes(20, 0));
    }
    // One wait per key: the entry ends on the tick of its last key, neither earlier nor later.
    EXPECT_EQ(pump.waits, static_cast<int>(c.keys.size()));
    pump.waits = 0;
  }
}

TEST_F(PinEntry, FieldShorterThanTheMinimumIsRefused) {
  // Three columns cannot hold the minimum of four digits. Unlike bad key limits, this is accepted
  // by the request and reported in the result, without a single wait.
  config.inputFieldDefinition = 0xE000;  // columns 0-2
  ASSERT_EQ(online(), RET_RUNNING);
  EXPECT_EQ(status(result()), ERR_INVALID_PARAMETER);
  EXPECT_EQ(pump.waits, 0);
}

TEST_F(PinEntry, TimeOutsCountTicksWithoutAKey) {
  config.timeOutFirstKey = 2;
  ASSERT_EQ(online(), RET_RUNNING);
  EXPECT_EQ(status(result()), SSA_ERR_FIRST_KEY_TIMEOUT);
  // Two seconds are 200 ticks, and the entry gives up on the tick after them.
  EXPECT_EQ(pump.waits, 201);

  // No limit for the first key; 5 s after it.
  pump.waits = 0;
  config.timeOutFirstKey = 0;
  config.timeOutInterKey = 5;
  press("1", 1000);
  ASSERT_EQ(online(), RET_RUNNING);
  EXPECT_EQ(status(result()), SSA_ERR_INTER_KEY_TIMEOUT);
  // The key at tick 1000 restarts the count: 500 ticks for the 5 s, then the one that ends it.
  EXPECT_EQ(pump.waits, 1000 + 501);
}

// Right-filling field of columns 2-13 on line 3: the first digit's echo in
// column 13, the filler before it; the prompt centred on line 1. The
// display is read while the entry waits, and is clear after.
TEST_F(PinEntry, PromptAndEchoOnTheDisplay) {
  config.direction = 1;
  hmiADConfig_t before{};
  std::uint32_t h = 99;
  ASSERT_EQ(hmiOpen("DEFAULT", &h), 0);
  // The entry runs while this channel is open, so that the font setting can be read back
  // afterwards through the same handle.
  ASSERT_EQ(hmiADFont(h, nullptr), 0);
  std::vector<Cell> seen;
  Bytes prompt;
  press("5");
  on_wait = [&](int wait) {
    // The key goes in at tick 1, so its echo can be seen from wait 2. The pixels are copied before
    // the cancel because the display is cleared when the entry ends.
    if (wait == 2) {
      // Columns 12 and 13 lie inside the field; 1 and 14 are its outer neighbours and must stay
      // blank.
      for (int column : {1, 12, 13, 14}) seen.push_back(cell(3, column));
      prompt = line_rows(1);
      ssaSecCancel(0);
    }
  };
  ASSERT_EQ(online(), RET_RUNNING);
  EXPECT_EQ(ssaSecResultCheck(0), ERR_UNAVAILABLE);
  EXPECT_TRUE(blank_screen());
  ASSERT_EQ(hmiADConfigRead(h, &before), 0);
  EXPECT_EQ(before.fontID, 0u);  // restored
  ASSERT_EQ(hmiClose(h), 0);

  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], Cell{});
  EXPECT_EQ(seen[1], drawn(3, 12, "-"));
  EXPECT_EQ(seen[2], drawn(3, 13, "*"));
  EXPECT_EQ(seen[3], Cell{});
  EXPECT_EQ(prompt, drawn_centred(1, "PIN"));
  // Guards the comparison above, which two blank lines would pass as well.
  EXPECT_NE(prompt, Bytes(prompt.size(), 0));
}

TEST_F(PinEntry, ValuesWithALetterAreDropped) {
  // Three bytes without a terminator; the rest of the field is zero from the initialisation of
  // config.
  std::memcpy(config.values, "12A", 3);
  Cell first{};
  on_wait = [&](int wait) {
    if (wait == 1) {
      first = cell(3, 2);
      ssaSecCancel(0);
    }
  };
  // Presses nothing, but installs the hook that calls on_wait.
  press("");
  ASSERT_EQ(online(), RET_RUNNING);
  EXPECT_EQ(first, drawn(3, 2, "-"));
}

TEST_F(PinEntry, OfflinePinGoesToTheKernel) {
  zuk::sim::test_hooks::ssa_set_pin_verifier(record_kernel);
  kernel_answer = -4401;
  psyPid_t pid = 7;
  press("4321\x3A");
  ASSERT_EQ(ssaSecEmvl2PinOfflineReq(0, 0xDF, &pid, &config), RET_RUNNING);
  // What the kernel must receive: the digit count in byte 2, the digits from byte 3 and zeros up
  // to 32 bytes.
  Bytes expected(32, 0);
  expected[0] = 0xDF;
  expected[1] = 0x20;
  expected[2] = 4;
  std::memcpy(expected.data() + 3, "4321", 4);
  EXPECT_EQ(kernel_record, expected);
  const Bytes r = result();
  // The kernel's answer becomes the status of the entry unchanged.
  EXPECT_EQ(status(r), -4401);
  EXPECT_EQ(Bytes(r.begin() + 2, r.begin() + 4), Bytes(2, 0));
  EXPECT_EQ(Bytes(r.begin() + 4, r.end()), Bytes(20, 0xEE));  // only status and length are written

  // Without a kernel transaction verification has not begun: a step is
  // missing.
  zuk::sim::test_hooks::ssa_set_pin_verifier(nullptr);
  pump.waits = 0;
  ASSERT_EQ(ssaSecEmvl2PinOfflineReq(0, 0xDF, &pid, &config), RET_RUNNING);
  EXPECT_EQ(status(result()), -4396);
}

// A cancel from a key hook (the browser shutting down beneath the entry)
// returns at once; the entry ends at its next round, nothing pending.
TEST_F(PinEntry, CancelFromAHookEndsTheEntryAtItsNextRound) {
  press("12");
  on_wait = [](int wait) {
    if (wait == 3) {
      EXPECT_EQ(ssaSecCancel(0), 0);
    }
  };
  ASSERT_EQ(online(), RET_RUNNING);
  // The digits take waits 1 and 2. The cancel during wait 3 is noticed before a fourth begins.
  EXPECT_EQ(pump.waits, 3);
  EXPECT_EQ(ssaSecResultCheck(0), ERR_UNAVAILABLE);
  std::array<std::uint8_t, 24> out{};
  EXPECT_EQ(ssaSecResultGet(0, 24, out.data()), ERR_UNAVAILABLE);
}

TEST_F(PinEntry, CentralWaitReportsAnEndedEntry) {
  press("1234\x3A");
  ASSERT_EQ(online(), RET_RUNNING);
  // Holding makes a finished entry look as if it were still running, a state the tests cannot
  // reach otherwise because the request returns only after the entry has ended.
  zuk::sim::test_hooks::ssa_hold_result(true);
  EXPECT_EQ(ssaSecResultCheck(0), RET_RUNNING);
  EXPECT_EQ(psyPeripheralResultWait(0, 20, PSY_WAIT_ON_EVENT), PSY_WAIT_RUNNING);
  zuk::sim::test_hooks::ssa_hold_result(false);
  EXPECT_EQ(psyPeripheralResultWait(0, 20, PSY_WAIT_ON_EVENT), 0x1000200u);
}

}  // namespace
