// The built-in variables: the unique-id counter, the values the platform,
// the display, the connection and the terminal's model give, and the writes
// that reach the sound, the scheduler or guard the terminal's identity.
#include <cstdint>
#include <cstdio>
#include <string>

#include "browser/cvbr/scheduler.h"
#include "peripherals/audio/audio.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "tests/varlib/varlib_fixture.h"
#include "utils/common/pw_error_codes.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "varlib/builtin_vars.h"
#include "varlib/datetime.h"
#include "varlib/var_ops.h"

namespace {

// A printer that answers the status request as a test sets it: a failing
// request, or the status 0..3 (3 through the paper request's "unknown").
struct PrinterAnswer {
  // Any value but 0 makes the request fail; the default is a terminal without a printer.
  int result = HMI_ERR_PRINTER_NOT_AVAILABLE;
  uint16_t status = 0;
};
// Global because the platform table takes a plain function, which has no other way to reach a
// test's setting.
PrinterAnswer printer_answer;

// Every failure becomes PRN_ERR_NO_PRINTER, whichever error the test set. A paper-level request is
// answered with a letter for the status; other requests get one fixed paper value.
int16_t fake_prn_control(const char*, prnControlReq_t* req, prnControlRes_t* res) {
  if (printer_answer.result != 0) return PRN_ERR_NO_PRINTER;
  res->type = req->type;
  if (req->type == PRN_CTRL_STATUS_LEVEL_PAPER) {
    // Status 1 picks 'y', which the variable shows as "low". From 3 up there is no letter, and '?'
    // makes it read "n/a".
    static constexpr uint8_t kLevels[] = {'n', 'y', 'a'};
    res->res.level[0] = printer_answer.status < 3 ? kLevels[printer_answer.status] : '?';
  } else {
    res->res.paper = 2;
  }
  return 0;
}

// Only the control entry is filled in. A call through another entry would go through a null
// pointer, so tests with this platform must stay with control requests.
const zuk::terminal::PrinterPlatform kFakePrinter{nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, fake_prn_control};

// Installs the fake together with its answer, so one call is enough whatever platform was set
// before.
void hmi_printer_status_set(int result, uint16_t status) {
  zuk::terminal::printer_platform_set(&kFakePrinter);
  printer_answer = PrinterAnswer{result, status};
}

}  // namespace

namespace {

// Runs the store with the modules behind the built-in variables in a known state. Those modules
// keep their data in globals that outlive a test, so they are reset both before and after it.
class BuiltinVars : public VarlibTest {
 protected:
  void SetUp() override {
    VarlibTest::SetUp();
    reset_neighbours();
  }
  void TearDown() override {
    VarlibTest::TearDown();
    reset_neighbours();
    // Has to come last, because reset_neighbours installs the fake printer again through
    // hmi_printer_status_set.
    zuk::terminal::printer_platform_set(nullptr);
  }

  static void reset_neighbours() {
    varlib_builtins_reset();
    terminal_info_reset();
    hmi_printer_status_set(HMI_ERR_PRINTER_NOT_AVAILABLE, 0);
    offline_storage_size = 0;
    g_HmiDisplayResolutionX = 0;
    g_HmiDisplayResolutionY = 0;
    g_HmiDispColors = 0;
    audio_glob.reset();
    schdl_reset();
  }

  // Power cycle: the store restarts from its files and the built-ins lose
  // what they kept in memory.
  static void power_on() {
    // The built-ins forget their state between close and init, so the load that follows meets them
    // as after a power-on. A failed ASSERT returns from this function only; the calling test goes
    // on.
    VarlibClose();
    varlib_builtins_reset();
    ASSERT_EQ(0, VarlibInit(0));
  }

  // A string is passed as the pointer to its text, while write_int passes the address of the
  // number. Either may return a positive code such as VAR_WRITE_NOTHING_TAKEN, which is no error.
  static int write_string(const char* name, const char* value) {
    return VarlibWrite(system_scope, name, value);
  }
  static int write_int(const char* name, int32_t value) { return VarlibWrite(system_scope, name, &value); }
  static std::string sys_string(const char* name) { return read_string(system_scope, name); }
  // The result is the value or, in the same number, the error, so tests compare it with either.
  static int64_t sys_int(const char* name) { return read_int(system_scope, name); }
};

// ---- cvbr.unique_id

class UniqueId : public BuiltinVars {
 protected:
  void SetUp() override {
    BuiltinVars::SetUp();
    ASSERT_EQ(0, declare_int(system_scope, "cvbr.unique_id", 0));
    // Makes sure the declaration got the counter's own table; with ops_int the reads would just
    // return the declared 0.
    ASSERT_NE(&ops_int, VarlibLookup(system_scope, "cvbr.unique_id")->op);
    ASSERT_EQ(0, VarlibCommit(system_scope));  // stores the counter at 0
  }
};

TEST_F(UniqueId, EveryReadHandsOutTheNextNumberAndWritesTakeNothing) {
  EXPECT_EQ(1, sys_int("cvbr.unique_id"));
  EXPECT_EQ(2, sys_int("cvbr.unique_id"));
  EXPECT_EQ(VAR_WRITE_NOTHING_TAKEN, write_int("cvbr.unique_id", 100));
  // The write used up no number: 3 follows 2.
  EXPECT_EQ(3, sys_int("cvbr.unique_id"));
}

// At most 250 ids can be handed out past the last save, so starting 250 above the stored value
// keeps an id from being given twice even if the latest ones were not saved.
TEST_F(UniqueId, APowerOnContinuesTwoHundredFiftyAboveTheStoredValue) {
  for (int i = 0; i < 5; ++i) sys_int("cvbr.unique_id");
  // So few reads do not mark the scope. Without this call the commit would save nothing and the
  // stored value would stay 0.
  VarlibUniqueIdReset();
  EXPECT_TRUE(system_scope->modified);
  EXPECT_TRUE(system_scope->need_sync);
  ASSERT_EQ(0, VarlibCommit(system_scope));  // stores 5

  power_on();
  // The load marked the scope, so the power-on's commit stores the new
  // start, 255; until then no id is handed out.
  ASSERT_EQ(0, VarlibCommit(system_scope));
  // The start is 5 + 250 = 255 and the read adds one: 256.
  EXPECT_EQ(5 + 251, sys_int("cvbr.unique_id"));
  power_on();
  ASSERT_EQ(0, VarlibCommit(system_scope));
  // The 256 read above was not saved, so the store still held 255: the start is now 505 and the
  // first id 506.
  EXPECT_EQ(255 + 251, sys_int("cvbr.unique_id"));

  // The store restarting within a run does not jump again.
  restart();
  EXPECT_EQ(255 + 252, sys_int("cvbr.unique_id"));
}

TEST_F(UniqueId, WithoutASaveAPowerOnStartsFromTheLastSavedValue) {
  for (int i = 0; i < 5; ++i) sys_int("cvbr.unique_id");
  ASSERT_EQ(0, VarlibCommit(system_scope));  // nothing changed: nothing saved
  power_on();
  ASSERT_EQ(0, VarlibCommit(system_scope));
  // The store still held 0, so the start is 250. Ids 1 to 5 were not saved, but they are not
  // repeated either, since 251 lies above them.
  EXPECT_EQ(251, sys_int("cvbr.unique_id"));
}

TEST_F(UniqueId, TheTwoHundredthReadAsksForASaveAndThe251stFails) {
  // Reads 1 to 199 leave the scope unmarked. The 200th marks it, which leaves 50 more ids during
  // which a save can happen.
  for (int i = 1; i < 200; ++i) ASSERT_EQ(i, sys_int("cvbr.unique_id"));
  EXPECT_FALSE(system_scope->need_sync);
  EXPECT_EQ(200, sys_int("cvbr.unique_id"));
  EXPECT_TRUE(system_scope->modified);
  EXPECT_TRUE(system_scope->need_sync);
  for (int i = 201; i <= 250; ++i) ASSERT_EQ(i, sys_int("cvbr.unique_id"));
  EXPECT_EQ(VARLIB_ERR_UNIQUE_ID, sys_int("cvbr.unique_id"));

  // A save lets reads go on.
  ASSERT_EQ(0, VarlibCommit(system_scope));
  // The failed read had already moved the counter to 251 and the save stored that, so 251 is
  // skipped.
  EXPECT_EQ(252, sys_int("cvbr.unique_id"));
}

// ---- read-only built-ins

TEST_F(BuiltinVars, WritesToReadOnlyBuiltinsTakeNothing) {
  // Live values that differ from the declared ones and from those written below, so a write that
  // got through would show.
  g_HmiDisplayResolutionX = 240;
  offline_storage_size = 512;
  hmi_printer_status_set(0, 1);
  ASSERT_EQ(0, declare_string(system_scope, "cvbr.version", "declared"));
  ASSERT_EQ(0, declare_int(system_scope, "terminal.display.width", 1));
  ASSERT_EQ(0, declare_int(system_scope, "cvbr.offline.size", 1));
  for (const char* name : {"terminal.has_printer", "terminal.printer.status", "cvgw.ip.resolved",
                           "ip.local_addr", "terminal.os", "terminal.model", "terminal.serial_number"})
    ASSERT_EQ(0, declare_string(system_scope, name, "declared")) << name;

  for (const char* name :
       {"cvbr.version", "terminal.has_printer", "terminal.printer.status", "cvgw.ip.resolved",
        "ip.local_addr", "terminal.os", "terminal.model", "terminal.serial_number"}) {
    // Read before the write, because the live value differs from name to name. The check after it
    // shows that the declared text was not kept either.
    const std::string before = sys_string(name);
    EXPECT_NE("declared", before) << name;
    EXPECT_EQ(VAR_WRITE_NOTHING_TAKEN, write_string(name, "written")) << name;
    EXPECT_EQ(before, sys_string(name)) << name;
  }
  for (const char* name : {"terminal.display.width", "cvbr.offline.size"}) {
    const int64_t before = sys_int(name);
    EXPECT_EQ(VAR_WRITE_NOTHING_TAKEN, write_int(name, 7)) << name;
    EXPECT_EQ(before, sys_int(name)) << name;
  }
  EXPECT_EQ("3.1.5.0", sys_string("cvbr.version"));
  EXPECT_EQ("unknown", sys_string("cvgw.ip.resolved"));
  EXPECT_EQ("unknown", sys_string("ip.local_addr"));
}

TEST_F(BuiltinVars, AnotherTypeKeepsTheTableOfItsType) {
  // The built-in of this name is an int, and a table is bound by name and type together. Declared
  // as a string, it is an ordinary variable that keeps its text.
  ASSERT_EQ(0, declare_string(system_scope, "terminal.display.width", "wide"));
  EXPECT_EQ(&ops_string, VarlibLookup(system_scope, "terminal.display.width")->op);
  EXPECT_EQ("wide", sys_string("terminal.display.width"));
}

TEST_F(BuiltinVars, DisplayAndOfflineSizesFollowTheirOwners) {
  for (const char* name :
       {"terminal.display.width", "terminal.display.height", "terminal.display.colors", "cvbr.offline.size"})
    ASSERT_EQ(0, declare_int(system_scope, name, 0)) << name;
  // Set only after the declarations: the values are fetched at each read, not copied when the
  // variable is declared. The change of the offline size to 0 below shows the same.
  g_HmiDisplayResolutionX = 240;
  g_HmiDisplayResolutionY = 320;
  g_HmiDispColors = 256;
  offline_storage_size = 4096;
  EXPECT_EQ(240, sys_int("terminal.display.width"));
  EXPECT_EQ(320, sys_int("terminal.display.height"));
  EXPECT_EQ(256, sys_int("terminal.display.colors"));
  EXPECT_EQ(4096, sys_int("cvbr.offline.size"));
  offline_storage_size = 0;
  EXPECT_EQ(0, sys_int("cvbr.offline.size"));
}

TEST_F(BuiltinVars, PrinterStatusTexts) {
  ASSERT_EQ(0, declare_string(system_scope, "terminal.printer.status", nullptr));
  struct Case {
    int result;
    uint16_t status;
    const char* text;
  };
  // Statuses 3 and 9 both lie beyond the letters of the fake printer and share one text.
  const Case cases[] = {
      {0, 0, "ok"}, {0, 1, "low"}, {0, 2, "abscent"}, {0, 3, "n/a"}, {0, 9, "n/a"},
  };
  for (const Case& c : cases) {
    hmi_printer_status_set(c.result, c.status);
    EXPECT_EQ(c.text, sys_string("terminal.printer.status")) << c.status;
  }
}

TEST_F(BuiltinVars, APrinterThatCannotBeAskedIsTakenAsAbsent) {
  ASSERT_EQ(0, declare_string(system_scope, "terminal.printer.status", nullptr));
  ASSERT_EQ(0, declare_string(system_scope, "terminal.has_printer", nullptr));
  terminal_info.capabilities = HW_PRINTER | HW_TOUCHSCREEN;
  hmi_printer_status_set(0, 0);
  EXPECT_EQ("ok", sys_string("terminal.printer.status"));
  EXPECT_EQ("yes", sys_string("terminal.has_printer"));

  hmi_printer_status_set(HMI_ERR_PRINTER_NOT_AVAILABLE, 0);
  // Reading the status is what asks the printer, and the failure clears HW_PRINTER. has_printer
  // goes by that bit without asking, so the order of these two reads matters. The touchscreen bit
  // has to survive.
  EXPECT_EQ("n/a", sys_string("terminal.printer.status"));
  EXPECT_EQ("no", sys_string("terminal.has_printer"));
  EXPECT_EQ(HW_TOUCHSCREEN, terminal_info.capabilities);
}

TEST_F(BuiltinVars, CapabilitiesOfTheTerminalModel) {
  struct Row {
    const char* name;
    uint32_t bit;  // 0: the key mapping
  };
  const Row rows[] = {
      {"terminal.has_printer", HW_PRINTER},         {"terminal.has_keypad", 0},
      {"terminal.has_touchscreen", HW_TOUCHSCREEN}, {"terminal.has_imager", HW_IMAGER},
      {"terminal.has_fingerprint", HW_FINGERPRINT}, {"terminal.has_rfid", HW_RFID},
  };
  for (const Row& row : rows) ASSERT_EQ(0, declare_string(system_scope, row.name, nullptr));
  // Turns on one capability per round and expects "yes" from its variable alone. Rows are told
  // apart by address, which works because both loops take references into the same array.
  for (const Row& present : rows) {
    // The keypad row has bit 0, so its round clears the capability bits and sets a key map
    // instead. The printer is unavailable throughout, yet has_printer says "yes" in its round,
    // since no status is read.
    terminal_info.capabilities = present.bit;
    terminal_info.keymap = present.bit == 0 ? kmap15 : kmapNONE;
    for (const Row& row : rows)
      EXPECT_EQ(&row == &present ? "yes" : "no", sys_string(row.name)) << present.name << ": " << row.name;
  }
}

TEST_F(BuiltinVars, TerminalDatetimeIsTheClock) {
  ASSERT_EQ(0, VarlibAddToScope(system_scope, "terminal.datetime", TML_VAR_DATE, nullptr, TML_VAR_DATE, 24,
                                256, nullptr));
  auto value = VarlibRead(system_scope, "terminal.datetime");
  ASSERT_TRUE(value.ok());
  const tml_datetime now = *static_cast<const tml_datetime*>(*value);
  EXPECT_EQ(0, ValidateDatetime(&now));
  // The clock is running, so the year can only be checked against a lower bound.
  EXPECT_GE(now.year, 2020);
  EXPECT_EQ(VarlibGetCurrentTimezone(), now.zone);

  // A valid date, so the write is turned down for the variable and not for its value. Its year
  // lies below the bound, so a write that got through would show.
  const tml_datetime past{2001, 1, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(VAR_WRITE_NOTHING_TAKEN, VarlibWrite(system_scope, "terminal.datetime", &past));
  value = VarlibRead(system_scope, "terminal.datetime");
  ASSERT_TRUE(value.ok());
  EXPECT_GE(static_cast<const tml_datetime*>(*value)->year, 2020);
}

// ---- writes that reach other modules

TEST_F(BuiltinVars, ConnectionStateAsksTheConnection) {
  // A declaration changes no connection, whatever its value.
  ASSERT_EQ(0, declare_string(system_scope, "cvbr.connection.state", "going up"));
  // The same text is an error when it is written below; as a declared value it is accepted and has
  // no effect.
  EXPECT_EQ("down", sys_string("cvbr.connection.state"));
  // Asking for the state the connection is already in, or for none at all, is not an error.
  EXPECT_EQ(VAR_WRITE_NOTHING_TAKEN, write_string("cvbr.connection.state", "down"));
  EXPECT_EQ(VAR_WRITE_NOTHING_TAKEN, write_string("cvbr.connection.state", ""));
  // A state the connection refuses.
  EXPECT_EQ(VARLIB_ERR_CONNECTION_STATE, write_string("cvbr.connection.state", "going up"));
  EXPECT_EQ("down", sys_string("cvbr.connection.state"));
}

TEST_F(BuiltinVars, BeepPlaysWhatIsWrittenAndCannotBeRead) {
  ASSERT_EQ(0, declare_string(system_scope, "cvbr.beep", nullptr));
  EXPECT_EQ(VAR_WRITE_NOTHING_TAKEN, write_string("cvbr.beep", "short;high"));
  EXPECT_EQ(1, audio_glob.beeps);
  EXPECT_EQ("short;high", audio_glob.last_beep);
  // An empty text plays nothing. The same text written again does play, so an equal value must not
  // be skipped as unchanged.
  EXPECT_EQ(VAR_WRITE_NOTHING_TAKEN, write_string("cvbr.beep", ""));
  EXPECT_EQ(1, audio_glob.beeps);
  EXPECT_EQ(VAR_WRITE_NOTHING_TAKEN, write_string("cvbr.beep", "short;high"));
  EXPECT_EQ(2, audio_glob.beeps);
  EXPECT_EQ(VARLIB_ERR_NOT_PERMITTED, sys_int("cvbr.beep"));
  // With nothing to read there is nothing to keep: declaring it again works.
  EXPECT_EQ(0, declare_string(system_scope, "cvbr.beep", "long;low"));
  // A repeated declaration normally keeps the stored value; here the new text is written, and so
  // it plays.
  EXPECT_EQ("long;low", audio_glob.last_beep);
}

TEST_F(BuiltinVars, TransactionTypeIsKeptInLowerCase) {
  // The case is folded on both ways in, for the declared value and for a later write.
  ASSERT_EQ(0, declare_string(system_scope, "payment.trans_type", "Refund"));
  EXPECT_EQ("refund", sys_string("payment.trans_type"));
  EXPECT_EQ(0, write_string("payment.trans_type", "SALE"));
  EXPECT_EQ("sale", sys_string("payment.trans_type"));
}

TEST_F(BuiltinVars, SyncSettingsReachTheSchedule) {
  // The settings find their slot by this name, so it has to be there before the first declaration.
  std::snprintf(g_slots[0].name, sizeof g_slots[0].name, "%s", SERV_SYNC_SCHDL);
  schdl_item& slot = g_slots[0];

  ASSERT_EQ(0, declare_string(system_scope, "cvbr.sync.day", "mon;wed"));
  // Monday is bit 0 and Wednesday bit 2, so 1 + 4 = 5; "all" sets the seven low bits.
  EXPECT_EQ(0x5u, slot.days);  // also at declaration
  EXPECT_EQ(0, write_string("cvbr.sync.day", "all"));
  EXPECT_EQ(0x7Fu, slot.days);
  // Changes the schedule without the variable knowing, so the next write is equal in value but
  // still has something to apply.
  slot.days = 0;
  EXPECT_EQ(0, write_string("cvbr.sync.day", "all"));  // unchanged value: the schedule still follows
  EXPECT_EQ(0x7Fu, slot.days);
  EXPECT_EQ("all", sys_string("cvbr.sync.day"));

  // Only the time of day counts for the schedule: 2 * 3600 + 30 * 60 + 15 = 9015 seconds.
  const tml_datetime at{2012, 5, 24, 2, 30, 15, 0, 0};
  ASSERT_EQ(
      0, VarlibAddToScope(system_scope, "cvbr.sync.time", TML_VAR_DATE, &at, TML_VAR_DATE, 24, 256, nullptr));
  EXPECT_EQ(2u * 3600 + 30 * 60 + 15, slot.start_sec);
  // Hour 25 is refused before the schedule is touched, so the start stays at 9015.
  const tml_datetime bad{2012, 5, 24, 25, 0, 0, 0, 0};
  EXPECT_EQ(VARLIB_ERR_DATE_HOUR, VarlibWrite(system_scope, "cvbr.sync.time", &bad));
  EXPECT_EQ(2u * 3600 + 30 * 60 + 15, slot.start_sec);

  // The variable counts minutes and the slot seconds: 15 becomes 900.
  ASSERT_EQ(0, declare_int(system_scope, "cvbr.sync.repeat", 15));
  EXPECT_EQ(900u, slot.period_sec);
  EXPECT_EQ(0, write_int("cvbr.sync.repeat", 60));
  EXPECT_EQ(3600u, slot.period_sec);
  EXPECT_EQ(60, sys_int("cvbr.sync.repeat"));
}

TEST_F(BuiltinVars, SyncSettingsWithoutAScheduleAreStillStored) {
  // No slot carries the schedule's name after the reset. The write still returns 0 and the
  // variable keeps its value.
  ASSERT_EQ(0, declare_string(system_scope, "cvbr.sync.day", "mon"));
  EXPECT_EQ(0, write_string("cvbr.sync.day", "tue"));
  EXPECT_EQ("tue", sys_string("cvbr.sync.day"));
}

// ---- terminal.itid

TEST_F(BuiltinVars, TerminalIdentityStaysWhileOfflinePostsAreStored) {
  // A change is refused only when three things hold at once: a password is set, offline posts are
  // stored and the new value differs. Each case after the first drops one of them.
  struct Case {
    const char* password;
    int32_t offline;
    const char* written;
    const char* expected;
    int rc;
  };
  const Case cases[] = {
      {"secret", 1200, "T2", "T1", VAR_WRITE_NOTHING_TAKEN},  // refused
      {"secret", 1200, "T1", "T1", 0},                        // no change asked
      {"secret", 0, "T2", "T2", 0},
      {"", 1200, "T2", "T2", 0},
  };
  ASSERT_EQ(0, declare_int(system_scope, "cvbr.offline.size", 0));
  ASSERT_EQ(0, declare_string(system_scope, "terminal.password", ""));
  ASSERT_EQ(0, declare_string(system_scope, "terminal.itid", "T0"));
  for (const Case& c : cases) {
    // Cleared for each case, so that a warning from an earlier one is not counted again.
    posted.clear();
    // The storage is emptied first so that the preparing writes go through; with posts stored, the
    // step back to T1 could be refused. The case's own size is set only after them.
    offline_storage_size = 0;
    // Any result from 0 up will do for the password, while T1 has to be really stored.
    ASSERT_LE(0, write_string("terminal.password", c.password));
    ASSERT_EQ(0, write_string("terminal.itid", "T1"));
    offline_storage_size = c.offline;
    EXPECT_EQ(c.rc, write_string("terminal.itid", c.written)) << c.password << " " << c.offline;
    EXPECT_EQ(c.expected, sys_string("terminal.itid"));
    const bool warned =
        !posted.empty() && posted.back().message.find(
                               "ITID isn't changed because of off-line posts presence.") != std::string::npos;
    EXPECT_EQ(c.rc == VAR_WRITE_NOTHING_TAKEN, warned);
  }
}

TEST_F(BuiltinVars, TerminalIdentityWithoutAValueCanAlwaysBeSet) {
  ASSERT_EQ(0, declare_int(system_scope, "cvbr.offline.size", 0));
  ASSERT_EQ(0, declare_string(system_scope, "terminal.password", "secret"));
  // Password and stored posts are those of the refused case above. The missing old value is what
  // lets the write through.
  offline_storage_size = 1200;
  ASSERT_EQ(0, VarlibAddToScope(system_scope, "terminal.itid", TML_VAR_STRING, nullptr, TML_VAR_STRING, 24,
                                256, nullptr));
  EXPECT_EQ(0, write_string("terminal.itid", "T1"));
  EXPECT_EQ("T1", sys_string("terminal.itid"));
}

}  // namespace
